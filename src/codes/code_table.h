#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codewash {

/// What takes the place of an entry's code in a line.
enum class CodeRule : std::uint8_t { kRemoved, kSample, kClock, kSpecial };

/// The kinds of code a report counts.
enum class CodeKind : std::uint8_t {
  kColour,       // @X codes
  kScreen,       // clear screen, beep, more, wait, clear to line end, paging and quiet modes
  kMacro,        // codes filled with a sample value
  kClock,        // dates, times and day counts
  kEnvironment,  // @ENV=NAME@
  kPosition,     // @POS: and @DELAY:
  kBar,          // the bars of a listing
  kListing,      // listing lines given a description, stripped of slashes, or dropped
};
inline constexpr std::size_t kCodeKinds = 8;

/// A code text of 1 to 18 bytes, held in place so that the whole table can be a constant.
class CodeText {
 public:
  static constexpr std::size_t kCapacity = 18;

  constexpr CodeText() = default;
  /// Copies `text`; texts longer than kCapacity are cut (the table has none).
  constexpr explicit CodeText(std::string_view text) {
    for (char c : text.substr(0, kCapacity)) bytes_[size_++] = c;
  }
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }
  constexpr char& operator[](std::size_t at) { return bytes_[at]; }

 private:
  std::array<char, kCapacity> bytes_{};
  std::uint8_t size_ = 0;
};

/// One @-code: its place, its text as listed, the text it is found by, its rule and the kind
/// a report counts it as.
struct CodeEntry {
  std::uint16_t index = 0;
  CodeText stored;
  CodeText compare;  // the stored text with a-z in capitals
  CodeRule rule = CodeRule::kRemoved;
  CodeKind kind = CodeKind::kColour;
  bool argument = false;    // the code runs on to the "@" that closes its argument
  std::string_view sample;  // the fixed value of a sample entry; empty otherwise
};

class CodeTableBuilder;

/// The 296 @-codes in the order the line walk applies them, indexed 1 to 296, with an index
/// by leading bytes for finding which entry's compare text starts at a place in a line.
class CodeTable {
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 296;

  /// Entry `index`, 1 to 296.
  constexpr const CodeEntry& operator[](int index) const { return entries_[index]; }
  /// The compare text of entry `index`.
  constexpr std::string_view Compare(int index) const { return entries_[index].compare.view(); }

  /// The smallest index above `after` whose compare text stands in `text` at `at`; 0 if
  /// none. Only "@X01" stands twice (2 and 228), so `after` picks the one still to come.
  int FindAt(std::string_view text, std::size_t at, int after) const;

  /// The number of finding buckets, as a power of two.
  static constexpr int kBucketBits = 10;

  /// Bucket of the four bytes a compare text of four or more bytes begins with.
  static constexpr unsigned Bucket(char a, char b, char c, char d) {
    const unsigned key = static_cast<unsigned char>(a) * 131u +
                         static_cast<unsigned char>(b) * 37u + static_cast<unsigned char>(c) * 7u +
                         static_cast<unsigned char>(d);
    return (key * 2654435761u) >> (32 - kBucketBits);
  }

  /// The first four bytes of a text as one number, for comparing them at once.
  static constexpr std::uint32_t Head(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
  }

  friend class CodeTableBuilder;

 private:
  std::array<CodeEntry, kLast + 1> entries_{};             // [0] is unused
  std::array<std::uint16_t, 1u << kBucketBits> bucket_{};  // first entry of each bucket
  std::array<std::uint16_t, kLast + 1> next_in_bucket_{};  // ascending within a bucket
  std::array<std::uint32_t, kLast + 1> head_{};            // Head of each compare text
};

/// Builds the 296 entries in index order: the colour codes 1 to 212 by their rule, 213 to 296
/// as listed, then the compare texts 1 to 296 in order, then the finding index. Cannot fail.
CodeTable BuildCodeTable();

/// The table BuildCodeTable builds, made once at compile time; it never changes.
const CodeTable& FixedCodeTable();

namespace colour_digits {
// Each byte's place among the digits, plus one (0 for no digit), for a look-up at once: the
// colour codes are the commonest codes of all.
constexpr std::array<std::uint8_t, 256> Places(std::string_view digits) {
  std::array<std::uint8_t, 256> places{};
  for (std::size_t k = 0; k < digits.size(); ++k) {
    places[static_cast<unsigned char>(digits[k])] = static_cast<std::uint8_t>(k + 1);
  }
  return places;
}
inline constexpr std::array<std::uint8_t, 256> kFirst = Places("12345678ABCDEF");
inline constexpr std::array<std::uint8_t, 256> kSecond = Places("012345678ABCDEF");
}  // namespace colour_digits

/// The index (1 to 212) of the colour code "@X" `first` `second` among entries 1 to 212; 0
/// for codes in no entry of that range (first digit 0 apart from "@X00"/"@X01", digit 9,
/// small letters, non-hexadecimal bytes).
constexpr int ColourCodeIndex(char first, char second) {
  if (first == '0') return second == '0' ? 1 : second == '1' ? 2 : 0;
  const int k = colour_digits::kFirst[static_cast<unsigned char>(first)];
  const int j = colour_digits::kSecond[static_cast<unsigned char>(second)];
  if (k == 0 || j == 0) return 0;
  return 3 + 15 * (k - 1) + (j - 1);
}

/// The index of the colour code "@X0" `second` among the later entries: 222 to 227 for
/// "@X0A" to "@X0F", 228 to 235 for "@X01" to "@X08", 294 for "@X09"; 0 for any other.
constexpr int LaterColourCodeIndex(char first, char second) {
  if (first != '0') return 0;
  if (second >= 'A' && second <= 'F') return 222 + (second - 'A');
  if (second >= '1' && second <= '8') return 228 + (second - '1');
  return second == '9' ? 294 : 0;
}

}  // namespace codewash
