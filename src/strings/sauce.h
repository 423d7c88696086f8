#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// The 128-byte record art tools leave at a file's end, after a Ctrl-Z: what the file is,
/// who made it and how it is to be shown. Texts are CP437 as the record holds them, cut at
/// a NUL and without trailing blanks; a field that is not well-formed is left unset.
struct Sauce {
  std::string title, author, group;
  std::string date;  // "CCYYMMDD", eight digits, or empty
  std::uint8_t data_type = 0, file_type = 0;
  std::uint16_t info1 = 0, info2 = 0, info3 = 0, info4 = 0;
  std::optional<std::uint32_t> file_size;  // unset when it points past the record
  std::uint8_t flags = 0;
  std::string font;  // TInfoS: the font the file was drawn in
  std::vector<std::string> comments;

  // What the flags say, for a character file whose flags are well-formed.
  bool flags_read = false;
  bool ice = false;        // the high background bit is bright, not blink
  int letter_spacing = 0;  // 8 or 9 pixels, 0 when the record does not say
  int aspect = 0;          // 1 stretched as on a CRT, 2 square pixels, 0 not said

  /// The text's width in columns for a character file that gives one, else 0.
  int Columns() const;
};

/// A record as read from the input's last bytes, and what in them was not taken, as short
/// phrases for the report.
struct SauceReading {
  std::optional<Sauce> record;
  std::vector<std::string_view> ignored;
};

/// The most bytes at the input's end a record, its comment block and the Ctrl-Z before them
/// take.
inline constexpr std::size_t kSauceReach = 1 + 5 + 255 * 64 + 128;

/// Reads the record from `end`, the input's last bytes (up to kSauceReach of them), of an
/// input of `size` bytes in all. A record counts only when a Ctrl-Z stands in `end` before
/// it: without one the bytes are part of the text. Whatever is well-formed is taken; the rest
/// is named in `ignored`.
SauceReading ReadSauce(std::string_view end, std::uint64_t size);

/// ReadSauce on `end`, the last bytes of an input of `size` bytes, all of which come after a
/// Ctrl-Z.
SauceReading ReadSauceAfterCtrlZ(std::string_view end, std::uint64_t size);

}  // namespace codewash
