#include "console/note_queue.h"

#include <algorithm>

namespace console {

void NoteQueue::update(Nanos now) {
  if (!runStart_) return;
  tick_ = ticksAt(now - *runStart_);
  while (!entries_.empty() && entries_.front().endTick() <= tick_) entries_.pop_front();
  if (entries_.empty()) runStart_.reset();
}

bool NoteQueue::push(const QueueEntry& entry, Nanos now) {
  update(now);
  entries_.push_back({entry, runTicks_});
  if (!runStart_) return false;
  runTicks_ += entry.ticks;
  return true;
}

std::vector<QueueEntry> NoteQueue::start(Nanos now) {
  update(now);
  std::vector<QueueEntry> run;
  if (runStart_ || entries_.empty()) return run;
  runStart_ = now;
  tick_ = 0;
  runTicks_ = 0;
  for (auto& scheduled : entries_) {
    scheduled.startTick = runTicks_;
    runTicks_ += scheduled.entry.ticks;
    run.push_back(scheduled.entry);
  }
  update(now);
  return run;
}

void NoteQueue::clear() {
  entries_.clear();
  runStart_.reset();
  runTicks_ = 0;
}

bool NoteQueue::idle(Nanos now) {
  update(now);
  return !runStart_;
}

std::size_t NoteQueue::entriesWaiting(Nanos now) {
  update(now);
  // While a run plays, the front entry is the one sounding.
  return runStart_ ? entries_.size() - 1 : entries_.size();
}

std::size_t NoteQueue::notesWaiting(Nanos now) {
  update(now);
  auto first = entries_.begin() + (runStart_ ? 1 : 0);
  return static_cast<std::size_t>(
      std::count_if(first, entries_.end(), [](const Scheduled& s) { return s.entry.note; }));
}

std::int64_t NoteQueue::ticksLeft(Nanos now) {
  update(now);
  return runStart_ ? entries_.front().endTick() - tick_ : 0;
}

Nanos NoteQueue::nextStartAt(Nanos now) {
  update(now);
  return runStart_ ? atTick(entries_.front().endTick()) : now;
}

Nanos NoteQueue::idleAt(Nanos now) {
  update(now);
  return runStart_ ? atTick(runTicks_) : now;
}

Nanos NoteQueue::foregroundDoneAt(Nanos now) {
  std::size_t notesAfter = notesWaiting(now);
  if (!runStart_) return now;
  // At the very instant a run starts, the tick has not yet taken the first
  // entry off the queue: it still counts as waiting and no ticks are left,
  // which is why a foreground tune of one note returns at once.
  if (now == *runStart_ && notesAfter + (entries_.front().entry.note ? 1 : 0) <= 1) return now;
  for (std::size_t i = 0;; ++i) {
    if (i > 0 && entries_[i].entry.note) --notesAfter;
    if (notesAfter <= 1) return std::max(now, atTick(entries_[i].endTick() - 1));
  }
}

}  // namespace console
