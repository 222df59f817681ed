/*
 * Runs a table of errno values, each paired with the action under way, through faultForErrno and
 * expects the listed FileFault; no file is touched.
 */
#include "platform/posix/errno_faults.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using platform::FileFault;
using platform::common::Doing;
using platform::posix::faultForErrno;

// Most of these no test can bring about on a real disk (a full folder, a
// failing medium, a drive that is not there).
TEST(PosixErrnoFaults, EachErrnoGivesTheGamesFaultForWhatWasBeingDone) {
  struct Case {
    int err;
    Doing doing;
    FileFault fault;
  };
  // ENOSPC, EDQUOT and EIO appear under more than one action because the answer depends on it:
  // ENOSPC gives NoRoomForFile while creating but DiskFull while writing. The other codes are
  // checked under one action only, so their rows pin nothing for the rest.
  const Case cases[] = {
      {ENOENT, Doing::Reading, FileFault::NotFound},
      {ENOTDIR, Doing::Reading, FileFault::PathNotFound},
      {EACCES, Doing::Writing, FileFault::AccessDenied},
      {EPERM, Doing::Creating, FileFault::AccessDenied},
      {EISDIR, Doing::Reading, FileFault::AccessDenied},
      {EROFS, Doing::Creating, FileFault::Locked},
      {EAGAIN, Doing::Reading, FileFault::Locked},
      {ENOSPC, Doing::Creating, FileFault::NoRoomForFile},
      {ENOSPC, Doing::Writing, FileFault::DiskFull},
      {EDQUOT, Doing::Creating, FileFault::NoRoomForFile},
      {EDQUOT, Doing::Writing, FileFault::DiskFull},
      {EFBIG, Doing::Writing, FileFault::DiskFull},
      {EMFILE, Doing::Reading, FileFault::NoRoomForFile},
      {ENXIO, Doing::Reading, FileFault::NotReady},
      {ENODEV, Doing::Reading, FileFault::NotReady},
      {EIO, Doing::Reading, FileFault::IoError},
      {EIO, Doing::Creating, FileFault::IoError},
      {EIO, Doing::Writing, FileFault::DeviceFault},
      {EINVAL, Doing::Writing, FileFault::IoError},
  };
  for (const Case& c : cases) {
    // Every row goes through the same EXPECT_EQ, so this trace is what tells which errno and
    // action failed.
    SCOPED_TRACE(testing::Message()
                 << "errno " << c.err << ", doing " << static_cast<int>(c.doing));
    EXPECT_EQ(faultForErrno(c.err, c.doing), c.fault);
  }
}

}  // namespace
