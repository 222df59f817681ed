#include <gtest/gtest.h>

#include <vector>

#include "console/note_queue.h"

namespace {

using console::NoteQueue;
using console::QueueEntry;
using console::tickNanos;
using console::ticksAt;

TEST(MusicTicks, TickStartsAreExactFromTheRunStart) {
  struct Case {
    std::int64_t tick;
    platform::Nanos nanos;  // ceil(tick * 2048e9 / 1193180)
  };
  const Case cases[] = {
      {0, 0},
      {1, 1'716'422},
      {1653, 2'837'245'010},
      {59'658, 102'398'283'579},
      {59'659, 102'400'000'000},  // exactly 102.4 s: no rounding carried along
      {59'659'000, 102'400'000'000'000},
      {123'456'789, 211'903'907'098'678},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tickNanos(c.tick), c.nanos) << c.tick;
    EXPECT_EQ(ticksAt(c.nanos), c.tick) << c.tick;
    if (c.tick > 0) {
      EXPECT_EQ(ticksAt(c.nanos - 1), c.tick - 1) << c.tick;
    }
  }
}

// A note of 10 ticks with a gap of 2, then a note of 5 with a gap of 1,
// started at a moment that is not 0.
TEST(NoteQueue, StateFollowsFromTheRunStartAndDurations) {
  constexpr platform::Nanos kStart = 5'000'000;
  NoteQueue queue;
  const std::vector<QueueEntry> tune = {
      {true, 10, 1000}, {false, 2, 18}, {true, 5, 900}, {false, 1, 18}};
  for (const auto& entry : tune) EXPECT_FALSE(queue.push(entry, 0));
  EXPECT_EQ(queue.entriesWaiting(0), 4u);
  EXPECT_EQ(queue.start(kStart), tune);

  struct Case {
    platform::Nanos at;  // from the run start
    std::size_t waiting, notes;
    std::int64_t left;
    bool idle;
  };
  const Case cases[] = {
      {0, 3, 1, 10, false},
      {tickNanos(10) - 1, 3, 1, 1, false},  // the first note's last tick
      {tickNanos(10), 2, 1, 2, false},      // its gap starts at once
      {tickNanos(12), 1, 0, 5, false},
      {tickNanos(17), 0, 0, 1, false},
      {tickNanos(18) - 1, 0, 0, 1, false},
      {tickNanos(18), 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    platform::Nanos now = kStart + c.at;
    EXPECT_EQ(queue.entriesWaiting(now), c.waiting) << c.at;
    EXPECT_EQ(queue.notesWaiting(now), c.notes) << c.at;
    EXPECT_EQ(queue.ticksLeft(now), c.left) << c.at;
    EXPECT_EQ(queue.idle(now), c.idle) << c.at;
  }
}

TEST(NoteQueue, EntriesJoinARunningRunBackToBackAndWaitOnceItEnded) {
  NoteQueue queue;
  queue.push({true, 10, 1000}, 0);
  queue.start(0);
  EXPECT_TRUE(queue.push({true, 4, 1000}, tickNanos(3)));
  EXPECT_EQ(queue.idleAt(tickNanos(3)), tickNanos(14));
  EXPECT_EQ(queue.nextStartAt(tickNanos(3)), tickNanos(10));

  // After the run has ended an entry waits for a new run, timed from its start.
  EXPECT_FALSE(queue.push({true, 4, 1000}, tickNanos(20)));
  EXPECT_TRUE(queue.idle(tickNanos(21)));
  EXPECT_EQ(queue.start(tickNanos(21)).size(), 1u);
  EXPECT_EQ(queue.idleAt(tickNanos(21)), tickNanos(21) + tickNanos(4));
}

TEST(NoteQueue, ForegroundIsDoneInTheLastTickOfTheSecondToLastNote) {
  NoteQueue queue;
  // note 10, gap 2, rest 6, note 5, gap 1: the rest is the second-to-last note entry.
  for (const QueueEntry& entry : std::vector<QueueEntry>{
           {true, 10, 1000}, {false, 2, 18}, {true, 6, 18}, {true, 5, 900}, {false, 1, 18}}) {
    queue.push(entry, 0);
  }
  queue.start(0);
  EXPECT_EQ(queue.foregroundDoneAt(0), tickNanos(17));
  EXPECT_EQ(queue.foregroundDoneAt(tickNanos(17) + 5), tickNanos(17) + 5);
  EXPECT_EQ(queue.foregroundDoneAt(tickNanos(30)), tickNanos(30));
}

}  // namespace
