#include "strings/sauce.h"

#include <algorithm>

#include "strings/text.h"

namespace codewash {
namespace {

constexpr std::size_t kRecord = 128;
constexpr std::size_t kCommentLine = 64;
constexpr std::string_view kCommentId = "COMNT";
// Wider than any screen a board or a drawing tool had: a width past it is a damaged field
// (a NUL turned into a blank makes 80 columns 8272).
constexpr int kMostColumns = 4096;

// The record's data types and the character file types its fields are defined for.
constexpr std::uint8_t kCharacter = 1, kBinaryText = 5;
constexpr std::uint8_t kAscii = 0, kAnsi = 1, kAnsiMation = 2, kPcBoard = 4, kAvatar = 5,
                       kTundraDraw = 8;

std::uint16_t Word(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t DoubleWord(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Word(bytes, at)) |
         static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

// A text field: up to its first NUL, without trailing blanks.
std::string Field(std::string_view bytes, std::size_t at, std::size_t size) {
  std::string_view text = bytes.substr(at, size);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

bool IsDate(std::string_view date) {
  if (date.size() != 8 ||
      !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int month = (date[4] - '0') * 10 + (date[5] - '0');
  const int day = (date[6] - '0') * 10 + (date[7] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool DrawnInCharacters(const Sauce& s) {
  return s.data_type == kBinaryText ||
         (s.data_type == kCharacter &&
          (s.file_type == kAscii || s.file_type == kAnsi || s.file_type == kAnsiMation));
}

// Reads the fields of the 128 bytes at `record`, which start with "SAUCE00".
Sauce ReadFields(std::string_view record, std::vector<std::string_view>& ignored) {
  Sauce s;
  s.title = Field(record, 7, 35);
  s.author = Field(record, 42, 20);
  s.group = Field(record, 62, 20);
  const std::string date = Field(record, 82, 8);
  if (IsDate(date)) {
    s.date = date;
  } else if (!date.empty()) {
    ignored.push_back("a date that is not CCYYMMDD");
  }
  s.file_size = DoubleWord(record, 90);
  s.data_type = static_cast<std::uint8_t>(record[94]);
  s.file_type = static_cast<std::uint8_t>(record[95]);
  s.info1 = Word(record, 96);
  s.info2 = Word(record, 98);
  s.info3 = Word(record, 100);
  s.info4 = Word(record, 102);
  s.flags = static_cast<std::uint8_t>(record[105]);
  if (s.data_type > 8) ignored.push_back("an unknown data type");
  if (!DrawnInCharacters(s)) return s;
  // Some tools leave the text's last bytes in the flags and the font's field: a font name
  // that is no text makes the flags beside it doubtful too.
  const std::string font = Field(record, 106, 22);
  if (std::any_of(font.begin(), font.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    ignored.push_back("a font name that is not text, and the flags beside it");
    return s;
  }
  s.font = font;
  // Bit 0 iCE, bits 1-2 the letter spacing, bits 3-4 the aspect; 3 in either pair is not
  // defined, and neither is any higher bit.
  const int spacing = (s.flags >> 1) & 3, aspect = (s.flags >> 3) & 3;
  if (s.flags > 0x1F || spacing == 3 || aspect == 3) {
    ignored.push_back("flags that are not defined");
  } else {
    s.flags_read = true;
    s.ice = (s.flags & 1) != 0;
    s.letter_spacing = spacing == 1 ? 8 : spacing == 2 ? 9 : 0;
    s.aspect = aspect;
  }
  return s;
}

// The width the record gives, as it gives it; -1 for a file type that gives none.
int GivenColumns(const Sauce& s) {
  if (s.data_type == kBinaryText) return 2 * s.file_type;
  if (s.data_type == kCharacter &&
      (s.file_type == kAscii || s.file_type == kAnsi || s.file_type == kAnsiMation ||
       s.file_type == kPcBoard || s.file_type == kAvatar || s.file_type == kTundraDraw)) {
    return s.info1;
  }
  return -1;
}

}  // namespace

int Sauce::Columns() const {
  const int columns = GivenColumns(*this);
  return columns >= 1 && columns <= kMostColumns ? columns : 0;
}

SauceReading ReadSauce(std::string_view end, std::uint64_t size) {
  SauceReading reading;
  std::vector<std::string_view>& ignored = reading.ignored;
  if (end.size() > kSauceReach) end.remove_prefix(end.size() - kSauceReach);
  const std::string_view last = end.size() < kRecord ? end : end.substr(end.size() - kRecord);
  if (!last.starts_with("SAUCE")) {
    // A record cut short still shows its start within the last bytes.
    if (last.find("SAUCE00") != std::string_view::npos) {
      ignored.push_back("a record shorter than 128 bytes");
    }
    return reading;
  }
  if (end.size() < kRecord) {
    ignored.push_back("a record shorter than 128 bytes");
    return reading;
  }
  if (!last.starts_with("SAUCE00")) {
    ignored.push_back("a record of a version other than 00");
    return reading;
  }
  Sauce s = ReadFields(last, ignored);
  // The comment block stands right before the record, when its count fits and it is there.
  std::size_t start = end.size() - kRecord;
  const std::size_t count = static_cast<unsigned char>(last[104]);
  if (count != 0) {
    const std::size_t block = kCommentId.size() + count * kCommentLine;
    if (block <= start && end.substr(start - block).starts_with(kCommentId)) {
      start -= block;
      for (std::size_t k = 0; k < count; ++k) {
        s.comments.push_back(
            Field(end, start + kCommentId.size() + k * kCommentLine, kCommentLine));
      }
    } else {
      ignored.push_back("a comment count with no comment block before the record");
    }
  }
  // Without a Ctrl-Z before it, the input's text goes on through it.
  if (end.substr(0, start).find(kCtrlZ) == std::string_view::npos) {
    ignored.clear();
    ignored.push_back("a record with no Ctrl-Z before it, which the text then holds");
    return reading;
  }
  const std::uint64_t before = size - std::min<std::uint64_t>(size, end.size() - start);
  if (*s.file_size > before) {
    s.file_size.reset();
    ignored.push_back("a file size that points past the record");
  }
  // 0 says nothing; a width past any screen is a damaged field.
  if (s.Columns() == 0 && GivenColumns(s) > 0) ignored.push_back("a width out of range");
  reading.record = std::move(s);
  return reading;
}

SauceReading ReadSauceAfterCtrlZ(std::string_view end, std::uint64_t size) {
  if (end.size() >= kSauceReach) end.remove_prefix(end.size() - (kSauceReach - 1));
  std::string bytes(1, kCtrlZ);
  bytes.append(end);
  return ReadSauce(bytes, size);
}

}  // namespace codewash
