#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/support/virtual_platform.h"

namespace {

using testing_support::keysOf;

// Taking the break key removes the first one only; the keys around it keep
// their order for whoever reads them next.
TEST(KeyQueue, TakingTheBreakKeyLeavesTheOtherKeysInOrder) {
  console::KeyQueue keys;
  keys.push(keysOf("a\x03"));
  keys.push(keysOf("b\x03"));

  EXPECT_TRUE(keys.takeBreak());
  const auto left = keysOf("ab\x03");
  EXPECT_EQ(keys.keys(), std::deque(left.begin(), left.end()));
  EXPECT_TRUE(keys.takeBreak());
  EXPECT_FALSE(keys.takeBreak());

  EXPECT_EQ(keys.pop(), platform::characterKey('a'));
  EXPECT_EQ(keys.pop(), platform::characterKey('b'));
  EXPECT_EQ(keys.pop(), std::nullopt);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
