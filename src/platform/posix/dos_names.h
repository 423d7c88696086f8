#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace codewash {

/// The path a DOS-style name stands for here: "\" separates folders as "/" does, and each
/// part that does not exist as written is matched to the directory entry equal to it
/// ignoring ASCII letter case. From the first part that matches nothing on, the name is
/// kept as given, so creating it makes the name as given.
std::string ResolveDosName(std::string_view name);

/// ResolveDosName for one program's file primitives. Each match reads its folder, so a run
/// that looks up many names in one folder (a batch into a folder of 100,000 files) may keep
/// the listings instead: each folder is then read once, and the program's own changes are
/// applied to the kept listing, so it answers as a new reading would as long as no other
/// process changes the folder meanwhile. Safe to call from several threads.
class DosNames {
 public:
  std::string Resolve(std::string_view name);
  /// From now on every folder read for a match is read once and kept.
  void KeepListings() { keeping_ = true; }
  /// While `on` and keeping, a name in `folder` not there as written matches nothing and the
  /// folder is not read: the caller knows that no entry of it can equal the name ignoring
  /// case.
  void AsWritten(const std::string& folder, bool on);
  /// This program made the entry `path` (a resolved path) or took it away.
  void Made(const std::string& path) { Change(path, true); }
  void Removed(const std::string& path) { Change(path, false); }
  /// How many times a folder was read for a match.
  std::size_t readings() const { return readings_; }

 private:
  // Entries ordered by their letters folded, so one lookup finds every spelling of a name.
  struct FoldedLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Listing = std::multiset<std::string, FoldedLess>;
  using FolderId = std::pair<dev_t, ino_t>;

  std::string Match(const std::string& folder, std::string_view part, bool* found);
  void Change(const std::string& path, bool made);

  std::atomic<bool> keeping_{false};
  std::atomic<std::size_t> readings_{0};
  std::mutex mutex_;
  std::map<FolderId, Listing> listings_;
  std::set<FolderId> as_written_;
};

}  // namespace codewash
