/*
 * Builds inputs around a well-formed 128-byte record, changes bytes in it, and checks what
 * ReadSauce keeps and what it names as ignored. Record makes the good record, Put and PutWord
 * overwrite its fields by offset, and Comments makes the block that goes between the Ctrl-Z and
 * the record. The table's inputs are handed over whole, while the last test hands over only the
 * end of a large one, with the full size beside it.
 */
#include "strings/sauce.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace codewash {
namespace {

// Overwrites as many bytes as the text has, so the record keeps its 128 bytes as long as at +
// text.size() stays within it.
void Put(std::string& record, std::size_t at, std::string_view text) {
  record.replace(at, text.size(), text);
}
// Stores the low byte first: 5000 is 0x1388 and goes in as 0x88, 0x13.
void PutWord(std::string& record, std::size_t at, unsigned value) {
  record[at] = static_cast<char>(value & 0xFF);
  record[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// A well-formed record of an 80-column ANSI file, blank-padded as the layout asks.
std::string Record() {
  std::string r(128, ' ');
  Put(r, 0, "SAUCE00");
  Put(r, 7, "Welcome");
  Put(r, 42, "Sysop");
  Put(r, 62, "Bramble");
  Put(r, 82, "19941221");
  // The fields from byte 90 on are numbers and the font, where a blank would count as 32. Zeros
  // here also leave the comment count in byte 104 at none.
  for (int k = 90; k < 128; ++k) r[k] = '\0';
  PutWord(r, 90, 10);  // the ten bytes of text before the Ctrl-Z
  r[94] = 1;           // a character file
  r[95] = 1;           // ANSI
  PutWord(r, 96, 80);
  PutWord(r, 98, 25);
  // The bits add up to 1 + 4 + 16 = 0x15. The spacing's 2 is read back as 9 pixels, the aspect's 2
  // as it stands.
  r[105] = 1 | 2 << 1 | 2 << 3;  // iCE, 9-pixel letters, square pixels
  Put(r, 106, "IBM VGA");
  return r;
}

// Each line is blank-padded to 64 bytes, so two lines make a block of 5 + 2 * 64 = 133 bytes. A
// line must not be longer than 64, or the unsigned subtraction wraps round.
std::string Comments(std::vector<std::string> lines) {
  std::string block = "COMNT";
  for (std::string& line : lines) block += line.append(64 - line.size(), ' ');
  return block;
}

// Its ten bytes must match the file size that Record stores, or the cases that expect 10 fail.
const std::string kText = "0123456789";

struct Case {
  const char* name;
  std::function<std::string()> input;  // the whole input
  bool taken;
  std::vector<std::string_view> ignored;
  // Does nothing by default, for the cases where the flag and the ignored list say enough.
  std::function<void(const Sauce&)> check = [](const Sauce&) {};
};

TEST(ReadSauce, TakesWhatIsWellFormedAndNamesTheRest) {
  const std::vector<Case> cases = {
      {"a well-formed record",
       [] { return kText + "\x1a" + Record(); },
       true,
       {},
       [](const Sauce& s) {
         EXPECT_EQ(s.title, "Welcome");
         EXPECT_EQ(s.author, "Sysop");
         EXPECT_EQ(s.group, "Bramble");
         EXPECT_EQ(s.date, "19941221");
         EXPECT_EQ(s.file_size, 10u);
         EXPECT_EQ(s.Columns(), 80);
         EXPECT_EQ(s.info2, 25);
         EXPECT_TRUE(s.flags_read);
         EXPECT_TRUE(s.ice);
         EXPECT_EQ(s.letter_spacing, 9);
         EXPECT_EQ(s.aspect, 2);
         EXPECT_EQ(s.font, "IBM VGA");
         EXPECT_TRUE(s.comments.empty());
       }},
      {"comments before the record",
       [] {
         std::string r = Record();
         r[104] = 2;
         return kText + "\x1a" + Comments({"first line", "second"}) + r;
       },
       true,
       {},
       [](const Sauce& s) {
         EXPECT_EQ(s.comments, (std::vector<std::string>{"first line", "second"}));
         EXPECT_EQ(s.file_size, 10u);
       }},
      {"a file size past the record",
       [] {
         std::string r = Record();
         // The record starts at byte 11 here, after ten bytes of text and the Ctrl-Z, so 5000
         // cannot be the text's length. Only the size is dropped; the title stays.
         PutWord(r, 90, 5000);
         return kText + "\x1a" + r;
       },
       true,
       {"a file size that points past the record"},
       [](const Sauce& s) {
         EXPECT_FALSE(s.file_size.has_value());
         EXPECT_EQ(s.title, "Welcome");
       }},
      {"NUL-padded texts",
       [] {
         std::string r = Record();
         for (int k = 7; k < 90; ++k) r[k] = '\0';
         Put(r, 7, "Welcome");
         Put(r, 42, "Sysop\0junk");
         return kText + "\x1a" + r;
       },
       true,
       {},
       [](const Sauce& s) {
         EXPECT_EQ(s.title, "Welcome");
         EXPECT_EQ(s.author, "Sysop");
         EXPECT_EQ(s.group, "");
         EXPECT_EQ(s.date, "");
       }},
      {"its NULs turned into blanks",
       [] {
         std::string r = Record();
         for (int k = 90; k < 128; ++k) {
           // The comment count turns from 0 into 32 and the width from 0x0050 into 0x2050, which
           // is 8272. The flags byte is not NUL and keeps its value, so iCE is still read.
           if (r[k] == '\0') r[k] = ' ';
         }
         return kText + "\x1a" + r;
       },
       true,
       {"a comment count with no comment block before the record",
        "a file size that points past the record", "a width out of range"},
       [](const Sauce& s) {
         EXPECT_EQ(s.title, "Welcome");
         EXPECT_EQ(s.Columns(), 0);
         EXPECT_TRUE(s.ice);
         EXPECT_EQ(s.font, "IBM VGA");
       }},
      {"an unknown data type",
       [] {
         std::string r = Record();
         r[94] = ' ';
         return kText + "\x1a" + r;
       },
       true,
       {"an unknown data type"},
       [](const Sauce& s) {
         EXPECT_EQ(s.Columns(), 0);
         EXPECT_FALSE(s.flags_read);
         EXPECT_EQ(s.font, "");
       }},
      {"undefined flags",
       [] {
         std::string r = Record();
         // Bit 0 alone would mean iCE, but bit 5 has no meaning, and one such bit voids the whole
         // byte. The width lies outside the flags and is kept.
         r[105] = 0x21;
         return kText + "\x1a" + r;
       },
       true,
       {"flags that are not defined"},
       [](const Sauce& s) {
         EXPECT_FALSE(s.flags_read);
         EXPECT_FALSE(s.ice);
         EXPECT_EQ(s.Columns(), 80);
       }},
      {"a width past any screen",
       [] {
         std::string r = Record();
         PutWord(r, 96, 0x2050);
         return kText + "\x1a" + r;
       },
       true,
       {"a width out of range"},
       [](const Sauce& s) { EXPECT_EQ(s.Columns(), 0); }},
      {"the text's last lines in the font's field",
       [] {
         std::string r = Record();
         // The flags byte still holds Record's good value, yet it is expected to be dropped along
         // with the font.
         Put(r, 106, "\r\n\r\n@X07\r\n\x1a");
         return kText + "\x1a" + r;
       },
       true, {"a font name that is not text, and the flags beside it"},
       [](const Sauce& s) {
         EXPECT_EQ(s.font, "");
         EXPECT_FALSE(s.flags_read);
         EXPECT_FALSE(s.ice);
       }},
      {"a date that is no date",
       [] {
         std::string r = Record();
         Put(r, 82, "21/12/94");
         return kText + "\x1a" + r;
       },
       true,
       {"a date that is not CCYYMMDD"},
       [](const Sauce& s) { EXPECT_EQ(s.date, ""); }},
      {"no Ctrl-Z before the record",
       [] { return kText + Record(); },
       false,
       {"a record with no Ctrl-Z before it, which the text then holds"}},
      {"a Ctrl-Z further back, with bytes between",
       [] { return kText + "\x1a" + "padding" + Record(); },
       true,
       {},
       [](const Sauce& s) { EXPECT_EQ(s.file_size, 10u); }},
      {"a comment count that does not fit",
       [] {
         std::string r = Record();
         // 200 comments would need 5 + 200 * 64 = 12805 bytes before the record, and only 11 are
         // there.
         r[104] = 200;
         return kText + "\x1a" + r;
       },
       true,
       {"a comment count with no comment block before the record"},
       [](const Sauce& s) {
         EXPECT_TRUE(s.comments.empty());
         EXPECT_EQ(s.title, "Welcome");
       }},
      {"a comment count with other bytes where the block would be",
       [] {
         std::string r = Record();
         r[104] = 1;
         // The 101 bytes before the record have room for a one-line block of 69, so it is the
         // missing COMNT that refuses it and not the length.
         return std::string(100, 'x') + "\x1a" + r;
       },
       true,
       {"a comment count with no comment block before the record"}},
      {"a record shorter than 128 bytes",
       [] { return kText + "\x1a" + Record().substr(0, 100); },
       false,
       {"a record shorter than 128 bytes"}},
      {"an input shorter than a record",
       [] { return "\x1aSAUCE00"; },
       false,
       {"a record shorter than 128 bytes"}},
      {"another version",
       [] {
         std::string r = Record();
         Put(r, 5, "01");
         return kText + "\x1a" + r;
       },
       false,
       {"a record of a version other than 00"}},
      {"no record at all", [] { return kText + "\x1a" + std::string(200, 'x'); }, false, {}},
      {"an empty input", [] { return std::string(); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = c.input();
    const SauceReading reading = ReadSauce(input, input.size());
    EXPECT_EQ(reading.record.has_value(), c.taken);
    // Compares the order of the messages as well, so a case with several must list them as
    // ReadSauce reports them.
    EXPECT_EQ(reading.ignored, c.ignored);
    if (reading.record) c.check(*reading.record);
  }
}

TEST(ReadSauce, LooksOnlyAtTheLastBytesItNeeds) {
  std::string r = Record();
  // 255 is the most a one-byte count can hold. The block is then 5 + 255 * 64 = 16325 bytes, and
  // with the record and the Ctrl-Z the end must reach back 16454.
  r[104] = 255;
  const std::string input =
      std::string(50000, 'x') + "\x1a" + Comments(std::vector<std::string>(255, "line")) + r;
  // The end alone holds the record, its comments and the Ctrl-Z before them.
  const std::string_view end = std::string_view(input).substr(input.size() - kSauceReach);
  // The second argument is the size of the whole input, not of the piece handed over.
  const SauceReading reading = ReadSauce(end, input.size());
  ASSERT_TRUE(reading.record.has_value());
  EXPECT_EQ(reading.record->comments.size(), 255u);
  EXPECT_EQ(reading.record->comments.back(), "line");
  EXPECT_EQ(reading.record->file_size, 10u);
  EXPECT_TRUE(reading.ignored.empty());
}

}  // namespace
}  // namespace codewash
