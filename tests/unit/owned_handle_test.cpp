#include "platform/common/owned_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Handles are small numbers, 0 holds none; closing 13 fails with error 5.
std::vector<int> gClosed;

struct CountingTraits {
  using Handle = int;
  static int none() { return 0; }
  static int close(int handle) {
    gClosed.push_back(handle);
    return handle == 13 ? 5 : 0;
  }
};
using Handle = platform::common::OwnedHandle<CountingTraits>;

// Each handle is closed exactly once, whichever way it leaves: a second
// close of a number the system may have given out again closes another file.
TEST(OwnedHandle, ClosesEachHandleExactlyOnce) {
  gClosed.clear();
  {
    Handle first(1);
    Handle second(2);
    Handle moved(std::move(first));
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(moved.get(), 1);
    second = std::move(moved);  // closes 2, keeps 1
    EXPECT_EQ(gClosed, std::vector<int>{2});
    Handle closedEarly(3);
    EXPECT_EQ(closedEarly.close(), 0);
    EXPECT_EQ(closedEarly.close(), 0);
    Handle none;
    EXPECT_EQ(none.close(), 0);
  }
  EXPECT_EQ(gClosed, (std::vector<int>{2, 3, 1}));
}

TEST(OwnedHandle, CloseGivesTheErrorOfAFailingClose) {
  gClosed.clear();
  Handle failing(13);
  EXPECT_EQ(failing.close(), 5);
  EXPECT_FALSE(failing.isOpen());
  EXPECT_EQ(gClosed, std::vector<int>{13});
}

}  // namespace
