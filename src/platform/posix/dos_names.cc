#include "platform/posix/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace codewash {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// The entry of `folder` that equals `part` ignoring case. When several do ("readme" and
// "ReadMe"), the one that sorts first bytewise wins, so the choice does not depend on the
// order in which the directory happens to list them.
std::optional<std::string> MatchIgnoringCase(const std::string& folder, std::string_view part) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name(entry->d_name);
    if (EqualIgnoringAsciiCase(entry_name, part) && (!best || entry_name < *best)) {
      best = std::string(entry_name);
    }
  }
  closedir(dir);
  return best;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string ResolveDosName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string resolved;
  bool resolving = true;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (!part.empty()) {
      std::string candidate = resolved + std::string(part);
      if (resolving && part != "." && part != ".." && !Exists(candidate)) {
        if (auto match = MatchIgnoringCase(resolved, part)) {
          candidate = resolved + *match;
        } else {
          resolving = false;  // nothing below a missing folder can exist either
        }
      }
      resolved = std::move(candidate);
    }
    if (end == path.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

}  // namespace codewash
