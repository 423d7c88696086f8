/*
 * Checks the errno values whose failure codes steer what follows: 70 leads to a retry, 75 does
 * not, and kOutputClosed keeps a departed reader apart from a device fault. Values without an
 * entry of their own give 57.
 */
#include "platform/posix/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/host.h"

namespace codewash {
namespace {

TEST(FailureCodeFromErrno, TheCodesThatDecideWhatHappensNext) {
  const struct {
    int error;
    int code;
    const char* why;
  } kCases[] = {
      {EACCES, 70, "denied: retried"},
      {EAGAIN, 70, "a lock someone else holds: retried like a denial"},
      {EISDIR, 75, "a folder where a file should be: path/file access, not retried"},
      {EROFS, 75, "a read-only disk: not retried, no retry would change it"},
      {ENOENT, 53, "missing, the file or a folder on its way: file not found"},
      {ENOTDIR, 76, "a file used as a folder: path not found"},
      {EPIPE, kOutputClosed, "a reader that went away: the output is closed, no device fault"},
      {ESTALE, 57, "one the table does not know: device i/o"},
      {0, 57, "no error at all: device i/o"},
  };
  for (const auto& c : kCases) {
    // The reason is part of the failure message, so a wrong code shows which behaviour it would
    // change.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FailureCodeFromErrno(c.error), c.code);
  }
}

}  // namespace
}  // namespace codewash
