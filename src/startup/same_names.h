#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// Orders names as their ASCII capitals do, without making the capitals.
struct CapitalsLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

/// Which file names of a batch an earlier input of it has already, ignoring ASCII case, in
/// memory that does not grow with the batch: the names' fingerprints are compared a bounded
/// number at a time, and only the names whose fingerprint comes more than once are kept, to
/// be compared whole.
class SameNames {
 public:
  /// One pass over the batch's file names in order, each given to the function; 0, or the
  /// failure code that ended the pass.
  using Pass = std::function<int(const std::function<void(std::string_view)>&)>;

  /// Learns the names from as many passes as it needs; 0, or a pass's failure code.
  int Learn(const Pass& pass);
  /// Called for the file names in their order: true when an earlier one was `name`.
  bool SeenBefore(std::string_view name);

 private:
  void KeepRepeated(std::vector<std::uint64_t>* prints);

  std::vector<std::uint64_t> repeated_;       // sorted: the fingerprints that come more than once
  std::set<std::string, CapitalsLess> seen_;  // the names with those, given so far
};

}  // namespace codewash
