/*
 * Pins the table that turns an errno value into the program's own failure code. Several errno
 * values share a code, such as ENOSPC, EDQUOT and EFBIG with 61, and a value outside the table
 * gives 57.
 */
#include "platform/errno_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace codewash {
namespace {

TEST(FailureCodeFromErrno, MapsEachErrnoToTheProgramsCode) {
  struct Case {
    int error;
    int code;
  };
  const Case cases[] = {
      {ENOENT, 53},       {EACCES, 70}, {EPERM, 70},  {EAGAIN, 70}, {ENOSPC, 61},  {EDQUOT, 61},
      {EFBIG, 61},        {EIO, 57},    {EMFILE, 67}, {ENFILE, 67}, {ENOTDIR, 76}, {ELOOP, 76},
      {ENAMETOOLONG, 64}, {EINVAL, 64}, {EISDIR, 75}, {EROFS, 75},  {ETXTBSY, 75}, {EBUSY, 75},
      {EEXIST, 58},       {EXDEV, 74},  {ENXIO, 68},  {ENODEV, 68}, {EBADF, 52},   {ENOMEM, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(FailureCodeFromErrno(c.error), c.code);
  }
}

TEST(FailureCodeFromErrno, UnknownErrnoIsADeviceError) {
  EXPECT_EQ(FailureCodeFromErrno(ESTALE), 57);
  // Zero means no error in errno, yet it takes the fallback as well.
  EXPECT_EQ(FailureCodeFromErrno(0), 57);
  EXPECT_EQ(FailureCodeFromErrno(99999), 57);
}

}  // namespace
}  // namespace codewash
