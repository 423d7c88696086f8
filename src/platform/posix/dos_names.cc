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

// Every entry of `folder`; false when it cannot be read.
template <typename Take>
bool ReadFolder(const std::string& folder, Take take) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) take(std::string_view(entry->d_name));
  closedir(dir);
  return true;
}

// When several entries equal the part ignoring case ("readme" and "ReadMe"), the one that
// sorts first bytewise wins, so the choice does not depend on the order in which the
// directory happens to list them.
void KeepFirst(std::string_view entry, std::optional<std::string>* best) {
  if (!*best || entry < **best) *best = std::string(entry);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Walks the parts of `name`, asking `match` for the entry of a folder that equals a part not
// there as written.
template <typename Match>
std::string Resolve(std::string_view name, Match match) {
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
        bool found = false;
        std::string entry = match(resolved, part, &found);
        if (found) {
          candidate = resolved + entry;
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

std::string MatchByReading(const std::string& folder, std::string_view part, bool* found) {
  std::optional<std::string> best;
  ReadFolder(folder, [&](std::string_view entry) {
    if (EqualIgnoringAsciiCase(entry, part)) KeepFirst(entry, &best);
  });
  *found = best.has_value();
  return best.value_or(std::string());
}

}  // namespace

std::string ResolveDosName(std::string_view name) { return Resolve(name, MatchByReading); }

bool DosNames::FoldedLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  });
}

std::string DosNames::Resolve(std::string_view name) {
  return codewash::Resolve(name, [this](const std::string& folder, std::string_view part,
                                        bool* found) { return Match(folder, part, found); });
}

std::string DosNames::Match(const std::string& folder, std::string_view part, bool* found) {
  if (!keeping_) {
    ++readings_;
    return MatchByReading(folder, part, found);
  }
  struct stat info;
  *found = false;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return {};  // no folder there
  std::lock_guard lock(mutex_);
  if (as_written_.contains({info.st_dev, info.st_ino})) return {};
  // Not a structured binding: clang 14 cannot capture one in the lambda below.
  const auto placed = listings_.try_emplace({info.st_dev, info.st_ino});
  const auto kept = placed.first;
  if (placed.second) {
    ++readings_;
    if (!ReadFolder(folder, [&](std::string_view entry) { kept->second.emplace(entry); })) {
      listings_.erase(kept);
      return {};
    }
  }
  std::optional<std::string> best;
  const auto [first, last] = kept->second.equal_range(part);
  for (auto entry = first; entry != last; ++entry) KeepFirst(*entry, &best);
  *found = best.has_value();
  return best.value_or(std::string());
}

void DosNames::AsWritten(const std::string& folder, bool on) {
  struct stat info;
  if (::stat(Resolve(folder).c_str(), &info) != 0) return;
  std::lock_guard lock(mutex_);
  if (on) {
    as_written_.insert({info.st_dev, info.st_ino});
    listings_.erase({info.st_dev, info.st_ino});  // nothing to keep up to date meanwhile
  } else {
    as_written_.erase({info.st_dev, info.st_ino});
  }
}

void DosNames::Change(const std::string& path, bool made) {
  if (!keeping_) return;
  std::string_view trimmed(path);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "." : trimmed.substr(0, slash + 1));
  const std::string_view entry =
      slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (entry.empty() || entry == "." || entry == "..") return;
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) return;
  std::lock_guard lock(mutex_);
  const auto kept = listings_.find({info.st_dev, info.st_ino});
  if (kept == listings_.end()) return;  // read afresh when first needed
  Listing& listing = kept->second;
  const auto [first, last] = listing.equal_range(entry);
  const auto same = std::find(first, last, entry);
  if (made && same == last) listing.emplace_hint(last, entry);
  if (!made && same != last) listing.erase(same);
}

}  // namespace codewash
