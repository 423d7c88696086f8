#include "platform/windows/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/console_text.h"
#include "platform/cp437.h"
#include "platform/windows/error_codes.h"
#include "platform/windows/temporaries.h"

namespace codewash {
namespace {

int LastFailure() { return FailureCodeFromWindowsError(GetLastError()); }

bool IsFolderPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows answers a folder opened or deleted as a file with "access denied"; that is no
// denial another process could lift, so it must not be retried forty times.
int NameFailure(const std::wstring& path) {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && IsFolderPath(path)) return 75;
  return FailureCodeFromWindowsError(error);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The folder part of a name, with its separator; empty for the current folder.
std::string FolderPart(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// The name of the file at the end of the links that `handle` was opened through, in the
// program's own code page; `fallback` when it cannot be told or written that way.
std::string FinalName(HANDLE handle, const std::string& fallback) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= path.size()) return fallback;
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(length), nullptr, 0,
                                       nullptr, &lossy);
  std::string name(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(length), name.data(), size, nullptr,
                      &lossy);
  return lossy ? fallback : name;
}

// Where the output `name` lands: the end of its links, else the name itself.
std::string OutputEnd(const std::string& name) {
  const std::wstring path = WindowsPath(name);
  if (!IsLink(path)) return name;
  HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return name;
  std::string end = FinalName(handle, name);
  CloseHandle(handle);
  return end;
}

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
  for (const Entry& entry : entries_) {
    if (entry.handle != nullptr && !entry.borrowed) CloseHandle(entry.handle);
  }
}

const WindowsFiles::Entry* WindowsFiles::Get(FileHandle file) const {
  if (file < 0 || static_cast<std::size_t>(file) >= entries_.size()) return nullptr;
  const Entry& entry = entries_[static_cast<std::size_t>(file)];
  return entry.handle != nullptr ? &entry : nullptr;
}

FileHandle WindowsFiles::Add(Entry entry) {
  auto slot = std::find_if(entries_.begin(), entries_.end(),
                           [](const Entry& e) { return e.handle == nullptr; });
  if (slot == entries_.end()) slot = entries_.insert(entries_.end(), Entry{});
  *slot = entry;
  return static_cast<FileHandle>(slot - entries_.begin());
}

int WindowsFiles::Open(const std::string& name, unsigned long access, unsigned long disposition,
                       unsigned long flags, bool disk_only, FileHandle* file) {
  *file = -1;
  const std::wstring path = WindowsPath(name);
  HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return NameFailure(path);
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return 75;
  }
  if (disk_only && type != FILE_TYPE_DISK) {
    CloseHandle(handle);  // a pipe or a device: a write could wait for ever
    return 75;
  }
  *file = Add(Entry{handle});
  return 0;
}

int WindowsFiles::OpenForReading(const std::string& name, FileHandle* file) {
  return Open(name, GENERIC_READ, OPEN_EXISTING, 0, false, file);
}

int WindowsFiles::CheckReadable(const std::string& name) {
  const std::wstring path = WindowsPath(name);
  // No access at all: a pipe or a device is looked at, not opened for its data.
  HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return NameFailure(path);
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool folder = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  if (folder) return 75;
  if (type != FILE_TYPE_DISK) return 0;
  // A file on disk gives nothing away when it is opened and closed: try the real access.
  handle = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return NameFailure(path);
  CloseHandle(handle);
  return 0;
}

int WindowsFiles::OpenForAppending(const std::string& name, FileHandle* file) {
  // Append access without write access: the system puts every write at the current end,
  // also when another process appends to the same file meanwhile.
  return Open(name, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, 0, true, file);
}

int WindowsFiles::CreateForAppending(const std::string& name, FileHandle* file) {
  const std::wstring path = WindowsPath(name);
  // DeleteFileW removes a link itself, never what it points to.
  const bool deleted = DeleteFileW(path.c_str()) != 0;
  const DWORD delete_error = deleted ? ERROR_SUCCESS : GetLastError();
  constexpr DWORD kAppend = FILE_APPEND_DATA | SYNCHRONIZE;
  const int code = Open(name, kAppend, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, true, file);
  if (code != 58) return code;  // made anew, or failed for a reason of its own
  // Something stayed that could not be deleted (in use without delete sharing, read-only):
  // append to it if it is a plain file, not a link or a folder.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return Open(name, kAppend, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, true, file);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 75;
  return FailureCodeFromWindowsError(delete_error != ERROR_SUCCESS ? delete_error
                                                                   : ERROR_ACCESS_DENIED);
}

int WindowsFiles::OpenStandardOutput(FileHandle* file) {
  *file = -1;
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return kOutputClosed;
  DWORD mode = 0;
  *file = Add(Entry{output, true, GetConsoleMode(output, &mode) != 0});
  return 0;
}

void WindowsFiles::TakeUtf8(FileHandle file) {
  if (Get(file) != nullptr) entries_[static_cast<std::size_t>(file)].utf8 = true;
}

int WindowsFiles::OpenStandardInput(FileHandle* file) {
  *file = -1;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  }
  *file = Add(Entry{input, true, false});
  return 0;
}

int WindowsFiles::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  *file = -1;
  temporary->clear();
  const std::wstring path = WindowsPath(name);
  // Opening for writing changes nothing yet, and tells a device or a pipe from a file.
  HANDLE existing = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD kept = 0;  // the attributes that carry over to the replacement
  std::string end = name;
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && IsFolderPath(path)) return 75;
    if (error != ERROR_FILE_NOT_FOUND) return FailureCodeFromWindowsError(error);
    if (IsLink(path)) return 53;  // a link to nothing: replacing it would lose the link
  } else {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      DWORD mode = 0;
      *file = Add(Entry{existing, false, GetConsoleMode(existing, &mode) != 0});
      return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(existing, &info)) {
      kept = info.dwFileAttributes &
             (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    }
    if (IsLink(path)) end = FinalName(existing, name);
    CloseHandle(existing);
  }
  const std::string folder = FolderPart(end);
  std::string base = end.substr(folder.size());
  if (base.size() > 200) base.resize(200);
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = folder + "~" + base + "." +
                                  std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) +
                                  ".tmp";
    HANDLE handle = CreateFileW(WindowsPath(candidate).c_str(), GENERIC_WRITE | DELETE, kShareAll,
                                nullptr, CREATE_NEW, kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      NoteTemporary(WindowsPath(candidate));
      *file = Add(Entry{handle});
      *temporary = candidate;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return FailureCodeFromWindowsError(error);
    }
  }
  return 58;
}

int WindowsFiles::CommitOutput(const std::string& temporary, const std::string& name) {
  const std::wstring from = WindowsPath(temporary);
  const std::wstring to = WindowsPath(OutputEnd(name));
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return LastFailure();
  ForgetTemporary(from);
  return 0;
}

int WindowsFiles::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  const Entry* entry = Get(file);
  if (entry == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  HANDLE handle = entry->handle;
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

void WindowsFiles::ReadLast(FileHandle file, std::size_t most, std::string* bytes,
                            std::uint64_t* size) {
  bytes->clear();
  *size = 0;
  const Entry* entry = Get(file);
  if (entry == nullptr || GetFileType(entry->handle) != FILE_TYPE_DISK) return;
  HANDLE handle = entry->handle;
  LARGE_INTEGER length, zero{}, here;
  if (!GetFileSizeEx(handle, &length) || !SetFilePointerEx(handle, zero, &here, FILE_CURRENT)) {
    return;
  }
  const std::uint64_t total = static_cast<std::uint64_t>(length.QuadPart);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(most, total));
  bytes->resize(want);
  LARGE_INTEGER from;
  from.QuadPart = static_cast<LONGLONG>(total - want);
  std::size_t got = 0;
  bool read = SetFilePointerEx(handle, from, nullptr, FILE_BEGIN) != 0;
  while (read && got < want) {
    DWORD n = 0;
    read = ReadFile(handle, bytes->data() + got, static_cast<DWORD>(want - got), &n, nullptr) &&
           n != 0;
    got += n;
  }
  // The text is read on from where it was.
  SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
  if (!read) {
    bytes->clear();
    return;
  }
  *size = total;
}

int WindowsFiles::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  *written = 0;
  const Entry* entry = Get(file);
  if (entry == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  HANDLE handle = entry->handle;
  if (entry->console && entry->utf8) {
    Entry& console = entries_[static_cast<std::size_t>(file)];
    std::u16string text = Utf16FromUtf8(console.pending, {data, size});
    // Colour codes need the console's terminal mode, and only for as long as they are written.
    DWORD mode = 0;
    const bool colours =
        GetConsoleMode(handle, &mode) &&
        SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (!colours) text = WithoutSgr(text);
    DWORD n = 0;
    const bool wrote = WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()),
                                     static_cast<DWORD>(text.size()), &n, nullptr) != 0;
    const int code = wrote ? 0 : LastFailure();
    if (colours) SetConsoleMode(handle, mode);
    if (code == 0) *written = size;
    return code;
  }
  if (entry->console) {
    // A user's bytes never reach a console raw; what was handed over counts as written.
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(data[i]);
      text += byte == '\r' || byte == '\n' ? static_cast<wchar_t>(byte)
                                           : static_cast<wchar_t>(Cp437ToUnicode(byte));
    }
    DWORD n = 0;
    if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &n, nullptr)) {
      return LastFailure();
    }
    *written = size;
    return 0;
  }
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
  const Entry* entry = Get(file);
  if (entry == nullptr) return FailureCodeFromWindowsError(ERROR_INVALID_HANDLE);
  const Entry closing = *entry;
  entries_[static_cast<std::size_t>(file)] = Entry{};
  if (closing.borrowed) return 0;
  return CloseHandle(closing.handle) ? 0 : LastFailure();
}

int WindowsFiles::MakeFolder(const std::string& name) {
  const std::wstring path = WindowsPath(name);
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  const int code = LastFailure();
  return IsFolderPath(path) ? 0 : code;
}

int WindowsFiles::Delete(const std::string& name) {
  const std::wstring path = WindowsPath(name);
  const int code = DeleteFileW(path.c_str()) ? 0 : NameFailure(path);
  ForgetTemporary(path);
  return code;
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

bool WindowsFiles::IsFolder(const std::string& name) {
  return IsFolderPath(WindowsPath(name));
}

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
