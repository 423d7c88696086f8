#include "platform/windows/error_codes.h"

#include "platform/host.h"

namespace codewash {
namespace {

struct WindowsCode {
  unsigned long error;
  int code;
};

// The one table from Windows errors to the program's failure codes; the numbers are
// GetLastError's, which are fixed. Everything not listed is 57.
constexpr WindowsCode kWindowsCodes[] = {
    {2, 53},     // ERROR_FILE_NOT_FOUND
    {3, 76},     // ERROR_PATH_NOT_FOUND
    {4, 67},     // ERROR_TOO_MANY_OPEN_FILES
    {5, 70},     // ERROR_ACCESS_DENIED: retried, as another node may hold the file
    {6, 52},     // ERROR_INVALID_HANDLE: bad file number
    {8, 7},      // ERROR_NOT_ENOUGH_MEMORY
    {14, 7},     // ERROR_OUTOFMEMORY
    {15, 68},    // ERROR_INVALID_DRIVE: device unavailable
    {17, 74},    // ERROR_NOT_SAME_DEVICE: rename across disks
    {19, 75},    // ERROR_WRITE_PROTECT: path/file access, which no retry will change
    {21, 71},    // ERROR_NOT_READY: disk not ready
    {23, 72},    // ERROR_CRC: disk media error
    {25, 72},    // ERROR_SEEK
    {27, 72},    // ERROR_SECTOR_NOT_FOUND
    {29, 57},    // ERROR_WRITE_FAULT: device i/o error
    {30, 57},    // ERROR_READ_FAULT
    {31, 57},    // ERROR_GEN_FAILURE
    {32, 70},    // ERROR_SHARING_VIOLATION: another process holds the file; retrying helps
    {33, 70},    // ERROR_LOCK_VIOLATION
    {34, 71},    // ERROR_WRONG_DISK: disk not ready
    {39, 61},    // ERROR_HANDLE_DISK_FULL
    {53, 76},    // ERROR_BAD_NETPATH: path not found
    {55, 68},    // ERROR_DEV_NOT_EXIST: device unavailable
    {67, 76},    // ERROR_BAD_NET_NAME: path not found
    {80, 58},    // ERROR_FILE_EXISTS
    {82, 75},    // ERROR_CANNOT_MAKE: path/file access
    {87, 64},    // ERROR_INVALID_PARAMETER: bad file name, the only bad argument a name call gets
    {112, 61},   // ERROR_DISK_FULL
    {123, 64},   // ERROR_INVALID_NAME: bad file name
    {145, 75},   // ERROR_DIR_NOT_EMPTY: path/file access
    {161, 64},   // ERROR_BAD_PATHNAME
    {183, 58},   // ERROR_ALREADY_EXISTS
    {206, 64},   // ERROR_FILENAME_EXCED_RANGE: bad file name
    {267, 76},   // ERROR_DIRECTORY: a file used as a folder
    {1117, 57},  // ERROR_IO_DEVICE
    {1224, 75},  // ERROR_USER_MAPPED_FILE: path/file access
    {1455, 7},   // ERROR_COMMITMENT_LIMIT: out of memory
    {1920, 75},  // ERROR_CANT_ACCESS_FILE
    {1921, 76},  // ERROR_CANT_RESOLVE_FILENAME: the path loops through links

    // A pipe whose reader went away: no device fault, the output is closed.
    {109, kOutputClosed},  // ERROR_BROKEN_PIPE
    {232, kOutputClosed},  // ERROR_NO_DATA: the pipe is being closed
};

}  // namespace

int FailureCodeFromWindowsError(unsigned long error) {
  for (const WindowsCode& entry : kWindowsCodes) {
    if (entry.error == error) return entry.code;
  }
  return 57;
}

}  // namespace codewash
