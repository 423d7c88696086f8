#include "platform/posix/error_codes.h"

#include <cerrno>

#include "platform/host.h"

namespace codewash {
namespace {

struct ErrnoCode {
  int error;
  int code;
};

// The one table from errno to the program's failure codes. Everything not listed is 57.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, 53},        // file not found
    {EACCES, 70},        // permission denied: retried, as another node may hold the file
    {EPERM, 70},         // permission denied (immutable files, hard-link protection)
    {EAGAIN, 70},        // a lock held by someone else: retrying can help, as with a denial
    {ENOSPC, 61},        // disk full
    {EDQUOT, 61},        // quota exhausted: full, as far as this user is concerned
    {EFBIG, 61},         // file too large for the disk: full
    {EIO, 57},           // device i/o error
    {EMFILE, 67},        // too many files (this process)
    {ENFILE, 67},        // too many files (the whole system)
    {ENOTDIR, 76},       // a folder in the path is a file: path not found
    {ELOOP, 76},         // the path loops through links: path not found
    {ENAMETOOLONG, 64},  // bad file name
    {EINVAL, 64},        // bad file name: the only invalid argument a name-taking call gets
    {EILSEQ, 64},        // bad file name: bytes the file system will not store
    {EISDIR, 75},        // path/file access: a folder where a file should be
    {EROFS, 75},         // path/file access: read-only disk, which no retry will change
    {ETXTBSY, 75},       // path/file access: a running program's file
    {EBUSY, 75},         // path/file access: in use by the system (a mount point)
    {ENOTEMPTY, 75},     // path/file access: a folder that still holds files
    {EEXIST, 58},        // file already exists
    {EXDEV, 74},         // rename across disks
    {ENXIO, 68},         // device unavailable
    {ENODEV, 68},        // device unavailable
#ifdef ENOMEDIUM
    {ENOMEDIUM, 71},  // disk not ready: no medium in the drive
#endif
    {EBADF, 52},  // bad file number
    {ENOMEM, 7},  // out of memory

    {EPIPE, kOutputClosed},  // the reader went away: no device fault, the output is closed
};

}  // namespace

int FailureCodeFromErrno(int error) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error == error) return entry.code;
  }
  return 57;
}

}  // namespace codewash
