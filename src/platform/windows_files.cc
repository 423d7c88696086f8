#include "platform/windows_files.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows_error_codes.h"

namespace codewash {
namespace {

int LastFailure() { return FailureCodeFromWindowsError(GetLastError()); }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows answers a folder opened or deleted as a file with "access denied"; that is no
// denial another process could lift, so it must not be retried forty times.
int NameFailure(const std::wstring& path) {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && IsFolder(path)) return 75;
  return FailureCodeFromWindowsError(error);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::wstring WindowsPath(const std::string& name) {
  std::wstring path;
  if (!name.empty()) {
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    path.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, name.data(), size, path.data(), length);
  }
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

WindowsFiles::~WindowsFiles() {
  for (void* handle : handles_) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

void* WindowsFiles::Get(FileHandle file) const {
  if (file < 0 || static_cast<std::size_t>(file) >= handles_.size()) return nullptr;
  return handles_[static_cast<std::size_t>(file)];
}

int WindowsFiles::Open(const std::string& name, unsigned long access, unsigned long disposition,
                       FileHandle* file) {
  *file = -1;
  const std::wstring path = WindowsPath(name);
  HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return NameFailure(path);
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      CloseHandle(handle);
      return 75;
    }
  }
  auto slot = std::find(handles_.begin(), handles_.end(), nullptr);
  if (slot == handles_.end()) slot = handles_.insert(handles_.end(), nullptr);
  *slot = handle;
  *file = static_cast<FileHandle>(slot - handles_.begin());
  return 0;
}

int WindowsFiles::OpenForReading(const std::string& name, FileHandle* file) {
  return Open(name, GENERIC_READ, OPEN_EXISTING, file);
}

int WindowsFiles::OpenForAppending(const std::string& name, FileHandle* file) {
  // Append access without write access: the system puts every write at the current end,
  // also when another process appends to the same file meanwhile.
  return Open(name, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, file);
}

int WindowsFiles::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  HANDLE handle = Get(file);
  if (handle == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  DWORD n = 0;
  if (!ReadFile(handle, buffer, want, &n, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return FailureCodeFromWindowsError(error);
  }
  *got = n;
  return 0;
}

int WindowsFiles::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  *written = 0;
  HANDLE handle = Get(file);
  if (handle == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  while (*written < size) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - *written, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(handle, data + *written, want, &n, nullptr)) return LastFailure();
    if (n == 0) return FailureCodeFromWindowsError(ERROR_DISK_FULL);  // takes nothing: full
    *written += n;
  }
  return 0;
}

int WindowsFiles::Close(FileHandle file) {
  HANDLE handle = Get(file);
  if (handle == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  handles_[static_cast<std::size_t>(file)] = nullptr;
  return CloseHandle(handle) ? 0 : LastFailure();
}

int WindowsFiles::Delete(const std::string& name) {
  const std::wstring path = WindowsPath(name);
  return DeleteFileW(path.c_str()) ? 0 : NameFailure(path);
}

namespace {

// The volume and file ID of an existing file or folder, opened without any access so that
// no sharing mode of another process can stand in the way.
bool FileId(const std::string& name, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle = CreateFileW(WindowsPath(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

int WindowsFiles::SameFile(const std::string& a, const std::string& b, bool* same) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  *same = FileId(a, &first) && FileId(b, &second) &&
          first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
          first.nFileIndexHigh == second.nFileIndexHigh &&
          first.nFileIndexLow == second.nFileIndexLow;
  return 0;
}

int WindowsFiles::MoveAside(const std::string& name, std::string* aside) {
  const std::wstring path = WindowsPath(name);
  // Without MOVEFILE_REPLACE_EXISTING the rename fails instead of replacing: no file is
  // ever clobbered, even by one that appears between two tries.
  for (int n = 1; n <= 10000; ++n) {
    const std::string suffix = ".ASIDE" + std::to_string(n);
    const std::wstring candidate = path + std::wstring(suffix.begin(), suffix.end());
    if (MoveFileExW(path.c_str(), candidate.c_str(), 0)) {
      *aside = name + suffix;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      return FailureCodeFromWindowsError(error);
    }
  }
  return 75;
}

}  // namespace codewash
