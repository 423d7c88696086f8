#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/posix/dos_names.h"
#include "platform/posix/error_codes.h"
#include "platform/posix/signals.h"
#include "platform/posix/temporaries.h"

namespace codewash {
namespace {

int Failure() { return FailureCodeFromErrno(errno); }

int OpenPath(const std::string& path, int flags, FileHandle* file) {
  const InterruptibleCall interruptible;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    // An open that waits (a pipe without a writer) gives way to a signal that ends the run.
  } while (fd < 0 && errno == EINTR && PendingEndSignal() == 0);
  *file = fd;
  return fd < 0 ? Failure() : 0;
}

// Keeps a descriptor only when it is a regular file; a pipe or a device is refused.
int KeepRegular(FileHandle* file) {
  struct stat info;
  if (fstat(*file, &info) == 0 && S_ISREG(info.st_mode)) {
    // Opened without waiting; from here on writes may wait as usual.
    fcntl(*file, F_SETFL, fcntl(*file, F_GETFL) & ~O_NONBLOCK);
    return 0;
  }
  ::close(*file);
  *file = -1;
  return 75;
}

int OpenReading(const std::string& path, FileHandle* file) {
  if (const int code = OpenPath(path, O_RDONLY, file)) return code;
  struct stat info;
  if (fstat(*file, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(*file);
    *file = -1;
    return FailureCodeFromErrno(EISDIR);
  }
  return 0;
}

bool IsMissing(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Without hard links (some network and FAT file systems), a rename after a check is the
// best POSIX offers; the gap between the two is the only way a file could be replaced.
int RenameToUnused(const std::string& path, std::string* aside, int first) {
  for (int n = first; n < first + 10000; ++n) {
    const std::string candidate = path + ".ASIDE" + std::to_string(n);
    if (!IsMissing(candidate)) continue;
    if (::rename(path.c_str(), candidate.c_str()) != 0) return Failure();
    *aside = candidate;
    return 0;
  }
  return 75;
}

// The folder part of a path, with its "/"; empty for a name in the current folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where an output named `path` really lands: the end of its links, as open() would follow
// them. A dangling link ends at the name it points to, which the output then creates.
int FollowLinks(std::string path, std::string* end) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *end = std::move(path);
      return 0;
    }
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return Failure();
    if (static_cast<std::size_t>(n) >= target.size()) continue;  // grew meanwhile: read again
    const std::string text(target.data(), static_cast<std::size_t>(n));
    path = text.starts_with('/') ? text : FolderOf(path) + text;
  }
  return FailureCodeFromErrno(ELOOP);
}

// A name in `folder` (empty, or ending in "/") for a temporary of `path` that is unlikely to
// be taken; O_EXCL settles the rest.
std::string TemporaryName(const std::string& folder, const std::string& path, unsigned attempt) {
  std::string base = path.substr(FolderOf(path).size());
  if (base.size() > 200) base.resize(200);  // the suffix must still fit a file name
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(::getpid()) << 12) ^ (attempt * 7919u);
  return folder + "." + base + "." + std::to_string(mix % 1000000007u) + ".tmp";
}

// Makes a new file in `folder` for a temporary of `path`, never through a link: its
// descriptor, or -1 with errno telling why not.
int CreateTemporary(const std::string& folder, const std::string& path, mode_t mode,
                    std::string* made) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(folder, path, attempt);
    int fd;
    do {
      fd = ::open(candidate.c_str(), kFlags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      *made = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The folder for temporaries that cannot go beside their file, with its "/".
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  if (!path.ends_with('/')) path += '/';
  return path;
}

// Writes `size` bytes of `from` at `offset` of `to`, reading `from` at the same offset.
int CopyRange(int from, int to, off_t offset, off_t size) {
  std::vector<char> block(64 * 1024);
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size, block.size()));
    const ssize_t got = ::pread(from, block.data(), want, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? Failure() : FailureCodeFromErrno(EIO);
    for (ssize_t done = 0; done < got;) {
      const ssize_t n =
          ::pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? Failure() : FailureCodeFromErrno(ENOSPC);
      done += n;
    }
    offset += got;
    size -= got;
  }
  return 0;
}

// Puts the bytes of `temporary` into the file `path` itself, which keeps its place, owner
// and mode. What goes past the old end is written first, so that a full disk leaves the old
// bytes as they were; the rest then overwrites bytes the file already has.
int CopyIntoPlace(const std::string& temporary, const std::string& path) {
  FileHandle from = -1, to = -1;
  if (const int code = OpenPath(temporary, O_RDONLY, &from)) return code;
  if (const int code = OpenPath(path, O_WRONLY, &to)) {
    ::close(from);
    return code;
  }
  struct stat source, target;
  int code = ::fstat(from, &source) != 0 || ::fstat(to, &target) != 0 ? Failure() : 0;
  const off_t size = source.st_size, old = target.st_size;
  if (code == 0 && size > old) {
    code = CopyRange(from, to, old, size - old);
    if (code != 0) (void)!::ftruncate(to, old);
  }
  if (code == 0) code = CopyRange(from, to, 0, std::min(size, old));
  if (code == 0 && size < old && ::ftruncate(to, size) != 0) code = Failure();
  ::close(from);
  if (::close(to) != 0 && code == 0 && errno != EINTR) code = Failure();
  return code;
}

// The descriptor a name stands for when it is one of this process's own: /dev/stdout and
// the like, /dev/fd/N, /proc/self/fd/N or /proc/<this process>/fd/N. Minus one otherwise.
int OwnDescriptor(std::string_view name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view digits = name.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
    return fd;
  }
  return -1;
}

// The own descriptor a name stands for, when it is open for writing.
int OwnWritableDescriptor(std::string_view name) {
  const int fd = OwnDescriptor(name);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  return fd;
}

}  // namespace

bool PosixFiles::WrittenAsItIs(const std::string& name) {
  if (OwnWritableDescriptor(name) >= 0) return true;
  struct stat info;
  return ::stat(names_.Resolve(name).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
         !S_ISDIR(info.st_mode);
}

bool PosixFiles::LinksLoop(const std::string& name) {
  struct stat info;
  return ::stat(names_.Resolve(name).c_str(), &info) != 0 && errno == ELOOP;
}

bool PosixFiles::IsFolder(const std::string& name) {
  struct stat info;
  return ::stat(names_.Resolve(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int PosixFiles::FreeHandles() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= static_cast<rlim_t>(Host::kManyFileHandles)) {
    return Host::kManyFileHandles;
  }
  const int most = static_cast<int>(limit.rlim_cur);
  int open = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir)) open += entry->d_name[0] != '.';
    ::closedir(dir);
    --open;  // the listing's own descriptor
  } else {
    for (int fd = 0; fd < most; ++fd) open += ::fcntl(fd, F_GETFD) != -1;
  }
  return std::max(0, most - open);
}

int PosixFiles::OpenForReading(const std::string& name, FileHandle* file) {
  return OpenReading(names_.Resolve(name), file);
}

int PosixFiles::CheckReadable(const std::string& name) {
  const std::string path = names_.Resolve(name);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return Failure();
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return ::access(path.c_str(), R_OK) != 0 ? Failure() : 0;
  }
  FileHandle file = -1;
  if (const int code = OpenReading(path, &file)) return code;
  ::close(file);
  return 0;
}

int PosixFiles::OpenForAppending(const std::string& name, FileHandle* file) {
  const std::string path = names_.Resolve(name);
  // Non-blocking, so a pipe without a reader at that name cannot hold the program.
  if (const int code = OpenPath(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, file)) {
    return code;
  }
  names_.Made(path);
  return KeepRegular(file);
}

int PosixFiles::CreateForAppending(const std::string& name, FileHandle* file) {
  const std::string path = names_.Resolve(name);
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
  // Another process may put a file or link back between the removal and the creation; then
  // it is removed again. A few rounds settle any honest race.
  for (int round = 0; round < 100; ++round) {
    const bool removed = ::unlink(path.c_str()) == 0;
    if (removed) names_.Removed(path);
    const bool gone = removed || errno == ENOENT;
    if (!gone) {
      // It stays (a folder, or a folder we may not change): never through a link.
      if (const int code = OpenPath(path, kFlags, file)) return code;
      return KeepRegular(file);
    }
    const int code = OpenPath(path, kFlags | O_EXCL, file);
    if (code == 0) {
      names_.Made(path);
      return KeepRegular(file);
    }
    if (errno != EEXIST) return code;
  }
  return FailureCodeFromErrno(EEXIST);
}

int PosixFiles::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  ssize_t n;
  do {
    n = ::read(file, buffer, capacity);
  } while (n < 0 && errno == EINTR && PendingEndSignal() == 0);
  if (n < 0 && errno == EINTR) n = 0;  // the caller sees the signal and ends
  *got = n > 0 ? static_cast<std::size_t>(n) : 0;
  return n < 0 ? Failure() : 0;
}

void PosixFiles::ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                          std::uint64_t* size) {
  bytes->clear();
  *size = 0;
  struct stat st;
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(most, length));
  bytes->resize(want);
  std::size_t got = 0;
  // pread leaves the file's offset where the reading of the text has it.
  while (got < want) {
    const ssize_t n =
        ::pread(file, bytes->data() + got, want - got, static_cast<off_t>(length - want + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      bytes->clear();
      return;
    }
    got += static_cast<std::size_t>(n);
  }
  *size = length;
}

bool PosixFiles::OpenReadAhead(FileHandle file, FileHandle* ahead) {
  *ahead = -1;
  struct stat st;
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Above the standard descriptors, which a run started without them keeps for /dev/null.
  *ahead = ::fcntl(file, F_DUPFD_CLOEXEC, 3);
  return *ahead >= 0;
}

int PosixFiles::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  const InterruptibleCall interruptible;
  *written = 0;
  while (*written < size) {
    const ssize_t n = ::write(file, data + *written, size - *written);
    // A pipe whose reader does not read holds the write for as long as it likes; once the
    // run is to end, what a signal cut short stays so. A file's writes are never cut.
    if (n < 0 && errno == EINTR && PendingEndSignal() == 0) continue;
    if (n < 0) return Failure();
    if (n == 0) return FailureCodeFromErrno(ENOSPC);  // a file that takes nothing is full
    *written += static_cast<std::size_t>(n);
    if (*written < size && PendingEndSignal() != 0) return FailureCodeFromErrno(EINTR);
  }
  return 0;
}

int PosixFiles::Close(FileHandle file) {
  // After EINTR the descriptor is gone all the same (Linux, and POSIX leaves it open to
  // the system), so closing again could close someone else's file.
  if (::close(file) != 0 && errno != EINTR) return Failure();
  return 0;
}

int PosixFiles::Delete(const std::string& name) {
  const std::string path = names_.Resolve(name);
  const int code = ::unlink(path.c_str()) != 0 ? Failure() : 0;
  ForgetTemporary(name);  // a temporary comes back by the name OpenOutput gave it
  if (code == 0) names_.Removed(path);
  return code;
}

int PosixFiles::MakeFolder(const std::string& name) {
  const std::string path = names_.Resolve(name);
  if (::mkdir(path.c_str(), 0777) == 0) {
    names_.Made(path);
    return 0;
  }
  const int code = Failure();
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : code;
}

int PosixFiles::SameFile(const std::string& a, const std::string& b, bool* same) {
  struct stat first, second;
  *same = ::stat(names_.Resolve(a).c_str(), &first) == 0 &&
          ::stat(names_.Resolve(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
          first.st_ino == second.st_ino;
  return 0;
}

int PosixFiles::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  *file = -1;
  temporary->clear();
  // A pipe behind /dev/stdout has no folder for a temporary, and its link's end names none:
  // the bytes go through the descriptor, as a shell's redirection sent them.
  if (const int fd = OwnWritableDescriptor(name); fd >= 0) {
    *file = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return *file < 0 ? Failure() : 0;
  }
  std::string path;
  if (const int code = FollowLinks(names_.Resolve(name), &path)) return code;
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return FailureCodeFromErrno(EISDIR);
  if (exists && !S_ISREG(info.st_mode)) return OpenPath(path, O_WRONLY, file);
  // Private until the owner and mode of the file it replaces are on it.
  int fd = CreateTemporary(FolderOf(path), path, exists ? 0600 : 0666, temporary);
  // The folder the output goes into is missing: that is a path not found, not the input.
  if (fd < 0 && errno == ENOENT) return FailureCodeFromErrno(ENOTDIR);
  if (fd < 0) {
    const int code = Failure();
    // A file the user may write in a folder they may not change, as sort -o writes one: the
    // bytes wait in a temporary elsewhere and are copied into the file at the commit.
    if ((errno == EACCES || errno == EPERM) && exists &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
      fd = CreateTemporary(TemporaryFolder(), path, 0600, temporary);
    }
    if (fd < 0) return code;
    // Only once it is ours: a name noted before could be another process's file.
    NoteTemporary(*temporary);
    *file = fd;
    return 0;
  }
  names_.Made(*temporary);
  if (exists) {
    // As sed -i does: the owner where the system allows it, else the group; then the mode,
    // since a change of owner clears the set-id bits.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) (void)!::fchown(fd, -1, info.st_gid);
    ::fchmod(fd, info.st_mode & 07777);
  }
  // Only once it is ours: a name noted before could be another process's file.
  NoteTemporary(*temporary);
  *file = fd;
  return 0;
}

int PosixFiles::CommitOutput(const std::string& temporary, const std::string& name) {
  std::string path;
  if (const int code = FollowLinks(names_.Resolve(name), &path)) return code;
  // A temporary kept elsewhere could not go beside the file: its bytes go into the file.
  if (FolderOf(temporary) != FolderOf(path)) {
    if (const int code = CopyIntoPlace(temporary, path)) return code;
    ForgetTemporary(temporary);
    ::unlink(temporary.c_str());
    return 0;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return Failure();
  names_.Removed(temporary);
  ForgetTemporary(temporary);
  names_.Made(path);
  return 0;
}

int PosixFiles::OpenStandardOutput(FileHandle* file) {
  *file = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  return *file < 0 ? Failure() : 0;
}

int PosixFiles::OpenStandardInput(FileHandle* file) {
  *file = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  return *file < 0 ? Failure() : 0;
}

int PosixFiles::MoveAside(const std::string& name, std::string* aside) {
  const std::string path = names_.Resolve(name);
  // link() fails with EEXIST instead of replacing, so no file is ever clobbered.
  for (int n = 1; n <= 10000; ++n) {
    const std::string candidate = path + ".ASIDE" + std::to_string(n);
    if (::link(path.c_str(), candidate.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        const int code = Failure();
        ::unlink(candidate.c_str());
        return code;
      }
      names_.Removed(path);
      names_.Made(candidate);
      *aside = candidate;
      return 0;
    }
    switch (errno) {
      case EEXIST:
        continue;
      case EPERM:  // no hard links here, or the system protects links to others' files
      case EMLINK:
      case EXDEV:
#if defined(EOPNOTSUPP)
      case EOPNOTSUPP:
#endif
#if defined(ENOTSUP) && (!defined(EOPNOTSUPP) || ENOTSUP != EOPNOTSUPP)
      case ENOTSUP:
#endif
        if (const int code = RenameToUnused(path, aside, n)) return code;
        names_.Removed(path);
        names_.Made(*aside);
        return 0;
      default:
        return Failure();
    }
  }
  return 75;
}

}  // namespace codewash
