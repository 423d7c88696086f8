/*
 * Finds names that come up more than once, ASCII case aside, without storing every name. Learn
 * runs the caller's pass over the names, once or several times, and keeps the repeated
 * fingerprints in repeated_. SeenBefore then stores only names whose fingerprint is there. The
 * pass must give the same names each time, and Learn must have returned 0 first.
 */
#include "startup/same_names.h"

#include <algorithm>

namespace codewash {
namespace {

// Fingerprints one pass holds at most: 256 KiB.
constexpr std::size_t kPrintsAtOnce = std::size_t{1} << 15;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::uint64_t FingerprintOf(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the capitals
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 0x100000001b3u;
  }
  // Mixed, so that the passes' shares by remainder come out even.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace

// Compares as unsigned bytes, so those above 127 sort after ASCII whether char is signed or not.
bool CapitalsLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(UpperAscii(x)) < static_cast<unsigned char>(UpperAscii(y));
  });
}

// Sorting puts equal fingerprints side by side; 7, 7, 7 adds 7 once.
void SameNames::KeepRepeated(std::vector<std::uint64_t>* prints) {
  std::sort(prints->begin(), prints->end());
  for (std::size_t i = 1; i < prints->size(); ++i) {
    if ((*prints)[i] == (*prints)[i - 1] &&
        (repeated_.empty() || repeated_.back() != (*prints)[i])) {
      repeated_.push_back((*prints)[i]);
    }
  }
}

int SameNames::Learn(const Pass& pass) {
  repeated_.clear();
  seen_.clear();
  std::vector<std::uint64_t> prints;
  // Untouched room costs nothing: only the fingerprints written take memory.
  prints.reserve(kPrintsAtOnce + 1);
  std::size_t count = 0;
  bool too_many = false;
  if (const int code = pass([&](std::string_view name) {
        // Counting goes on after the limit, as the number of shares needs the total.
        ++count;
        if (too_many) return;
        prints.push_back(FingerprintOf(name));
        too_many = prints.size() > kPrintsAtOnce;
      })) {
    return code;
  }
  if (!too_many) {
    KeepRepeated(&prints);
  } else {
    // A pass for each share of the fingerprints by their remainder.
    const std::uint64_t shares = (count + kPrintsAtOnce - 1) / kPrintsAtOnce + 1;
    for (std::uint64_t share = 0; share < shares; ++share) {
      prints.clear();
      if (const int code = pass([&](std::string_view name) {
            const std::uint64_t print = FingerprintOf(name);
            if (print % shares == share) prints.push_back(print);
          })) {
        return code;
      }
      KeepRepeated(&prints);
    }
  }
  // Each share was sorted only by itself, but binary_search needs the whole in order.
  std::sort(repeated_.begin(), repeated_.end());
  return 0;
}

// False for a name's first appearance, true for later ones.
bool SameNames::SeenBefore(std::string_view name) {
  if (!std::binary_search(repeated_.begin(), repeated_.end(), FingerprintOf(name))) return false;
  return !seen_.emplace(name).second;
}

}  // namespace codewash
