// Keys in, the wait that sleeps, and reports out on a real terminal.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <ostream>

#include "tests/support/pty_child.h"

namespace {

using namespace testing_support;

// The child runs the game side and writes each key it gets to the report pipe as text, "c" and a
// character code or "k" and a key number. The parent types bytes into the terminal and reads those
// reports from results.
TEST(TerminalSession, DeliversDecodedKeysAndTheLoneEscAfterItsPause) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    return withReadyShown([report](platform::Platform& p, auto&) {
      waitForKey(p, report, {KeyKind::Enter, 0});
      p.display.bell(p.clock.now());
      waitForKey(p, report, platform::characterKey('q'));
      return 0;
    });
  });
  ASSERT_TRUE(pty.showsOnFirstRow("READY"));
  pty.type("a\x1b[A\xc3\xa9\x1b[1;5D");
  // k13 is the last key of this batch. Waiting for it keeps the Esc below from reaching the game
  // together with these bytes.
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("k13") != std::string::npos; }))
      << pty.results;
  pty.type("\x1b");
  // Enter must not follow before Esc is reported, or the two bytes could be read together and Esc
  // would no longer stand alone.
  ASSERT_TRUE(pty.waitUntil([&] { return pty.results.find("k4 \n") != std::string::npos; }))
      << pty.results;
  pty.type("\r");
  // The child rings only after its first wait has returned on Enter, so one bell shows that the
  // key arrived and the sound reached the terminal.
  ASSERT_TRUE(pty.waitUntil([&] { return pty.screen.bells() == 1; }));
  pty.type("q");
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));

  std::string all = pty.results;
  // Where the line breaks fall depends on which keys were read together, so only the order of the
  // keys is compared.
  std::erase(all, '\n');
  EXPECT_EQ(all, "c97 k7 c130 k13 k4 k1 c113 ");  // a, Up, é, Ctrl+Left, Esc, Enter, q
}

// A game that waits costs no processor time: the wait sleeps in the system.
TEST(TerminalSession, WaitSleepsUntilTheDeadline) {
  PtyChild pty(25, 80);
  pty.start([](int report) {
    return withReadyShown(
        [report](platform::Platform& p, auto&) {
          rusage before{};
          // RUSAGE_THREAD counts the calling thread alone, so work on other threads cannot spoil
          // the measurement.
          getrusage(RUSAGE_THREAD, &before);
          platform::Nanos start = p.clock.now();
          auto keys = p.keyboard.waitForKeys(start + 300 * kMs);
          platform::Nanos waited = p.clock.now() - start;
          rusage after{};
          getrusage(RUSAGE_THREAD, &after);
          auto micros = [](const rusage& u) {
            // User and system time are summed in microseconds: 0 s with 1500 user and 700 system
            // gives 2200, reported below as 2 ms.
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000 + u.ru_utime.tv_usec +
                   u.ru_stime.tv_usec;
          };
          writeString(report, "keys " + std::to_string(keys.size()) + " waited " +
                                  std::to_string(waited / kMs) + " cpu " +
                                  std::to_string((micros(after) - micros(before)) / 1000));
          return 0;
        },
        CursorView{3, 3, true, false});
  });
  int status = pty.finish();
  EXPECT_TRUE(exitedWith(status, 0));
  int keys = -1, waited = -1, cpu = -1;
  ASSERT_EQ(std::sscanf(pty.results.c_str(), "keys %d waited %d cpu %d", &keys, &waited, &cpu), 3)
      << pty.results;
  EXPECT_EQ(keys, 0);
  // The report rounds down to whole milliseconds, so waking at 299.9 ms reads as 299 and fails.
  EXPECT_GE(waited, 300);
  EXPECT_LT(waited, 2000);
  EXPECT_LE(cpu, 20);
}

struct OutputCase {
  const char* name;
  bool stdoutIsPipe;
  std::string expected;
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class ReportsLines : public testing::TestWithParam<OutputCase> {};

// The run-time error report goes to a redirected standard output as a plain
// line; on the terminal it is part of the screen already.
TEST_P(ReportsLines, OnlyWhenStandardOutputIsNotTheTerminal) {
  const OutputCase& c = GetParam();
  PtyChild pty(25, 80);
  pty.start([&c](int report) {
    // Standard output has to be the pipe before the session starts, so that the session finds it
    // redirected.
    if (c.stdoutIsPipe) dup2(report, STDOUT_FILENO);
    return inSession([](platform::Platform& p, auto&) {
      p.display.reportLine("Input past end of file in module VORNAKES at address 0001:0002");
      // The exit status carries the interactive flag, since results must hold nothing but the
      // reported line.
      return p.interactive ? 10 : 11;
    });
  });
  int status = pty.finish();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.stdoutIsPipe ? 11 : 10) << "10: interactive, 11: not";
  EXPECT_EQ(pty.results, c.expected);
  // Nothing was drawn: neither the line nor any message of the sound libraries.
  EXPECT_EQ(pty.screen.text(), std::string(25 * 80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, ReportsLines,
    testing::Values(OutputCase{"OnTheTerminal", false, ""},
                    OutputCase{"Redirected", true,
                               "Input past end of file in module VORNAKES at address 0001:0002\n"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
