/*
 * Keeps a constant table of codes and finds a row of it by a colour code's two digits or by a
 * macro's name. At compile time BuildFinder files each row number under the row's form: colours in
 * an array indexed by their digits, bare and width macros in two lists sorted by name. A lookup
 * goes to one of these three and returns a pointer into the table, or null when the code is not
 * there. Form and Name work from a row's spelling alone, so the spelling decides where the row is
 * filed. Nothing is written at run time, and the pointers stay good for the whole program.
 */
#include "codes/extended_codes.h"

#include <algorithm>
#include <array>

namespace codewash {
namespace {

constexpr ExtendedRule kRemoved = ExtendedRule::kRemoved;
constexpr ExtendedRule kSample = ExtendedRule::kSample;
constexpr ExtendedRule kClock = ExtendedRule::kClock;
constexpr ExtendedRule kOptionText = ExtendedRule::kOptionText;
constexpr ExtendedRule kFirstInLine = ExtendedRule::kFirstInLine;

// Samples the table does not fix extend its fictional caller: counters without thousands
// separators, times in 24 hours, nothing transferred this call but the one Zmodem download.
constexpr ExtendedCode kCodes[] = {
    // Colour codes: the thirty that no table entry holds.
    {"@X19", kRemoved},
    {"@X29", kRemoved},
    {"@X39", kRemoved},
    {"@X49", kRemoved},
    {"@X59", kRemoved},
    {"@X69", kRemoved},
    {"@X79", kRemoved},
    {"@X89", kRemoved},
    {"@X90", kRemoved},
    {"@X91", kRemoved},
    {"@X92", kRemoved},
    {"@X93", kRemoved},
    {"@X94", kRemoved},
    {"@X95", kRemoved},
    {"@X96", kRemoved},
    {"@X97", kRemoved},
    {"@X98", kRemoved},
    {"@X99", kRemoved},
    {"@X9A", kRemoved},
    {"@X9B", kRemoved},
    {"@X9C", kRemoved},
    {"@X9D", kRemoved},
    {"@X9E", kRemoved},
    {"@X9F", kRemoved},
    {"@XA9", kRemoved},
    {"@XB9", kRemoved},
    {"@XC9", kRemoved},
    {"@XD9", kRemoved},
    {"@XE9", kRemoved},
    {"@XF9", kRemoved},
    // Macros the table lacks.
    {"@AUTOMORE@", kRemoved},
    {"@BICPS@", kSample, "0"},
    {"@BYTERATIO@", kSample, "1:1"},
    {"@CARRIER@", kSample, "14400"},
    {"@CONFNAME@", kSample, "TOBES-PLACE"},
    {"@CONFNUM@", kSample, "7"},
    {"@CREDLEFT@", kSample, "380"},
    {"@CREDNOW@", kSample, "0"},
    {"@CREDSTART@", kSample, "500"},
    {"@CREDUSED@", kSample, "120"},
    {"@CURMSGNUM@", kSample, "4851"},
    {"@EVENT@", kSample, "04:30"},
    {"@FREESPACE@", kSample, "212992000"},
    {"@HANGUP@", kFirstInLine},
    {"@HIGHMSGNUM@", kSample, "4870"},
    {"@KBLIMIT@", kSample, "UNLIMITED"},
    {"@LASTCALLERNODE@", kSample, "Rowan Hale"},
    {"@LMR@", kSample, "4851"},
    {"@LOWMSGNUM@", kSample, "1"},
    {"@NUMBLT@", kSample, "12"},
    {"@NUMCALLS@", kSample, "48213"},
    {"@NUMDIR@", kSample, "40"},
    {"@OFFHOURS@", kSample, "01:00-06:00"},
    {"@PAUSE@", kRemoved},
    {"@RBYTES@", kSample, "0"},
    {"@RCPS@", kSample, "0"},
    {"@REAL@", kSample, "Tobin Vale"},
    {"@RFILES@", kSample, "0"},
    {"@SBYTES@", kSample, "23454"},
    {"@SCPS@", kSample, "1650"},
    {"@SFILES@", kSample, "1"},
    {"@SYSOPIN@", kSample, "08:00"},
    {"@SYSOPOUT@", kSample, "22:00"},
    {"@TIMEUSED@", kSample, "0"},
    {"@TOTALTIME@", kSample, "0"},
    {"@WHO@", kRemoved},
    {"@XOFF@", kRemoved},
    {"@XON@", kRemoved},
    // Width forms. The entry is the table's own code of that name, whose value they take.
    {"@ALIAS:w@", kSample, "Night Owl", 247},
    {"@AUTOMORE:w@", kRemoved},
    {"@BEEP:w@", kRemoved, "", 214},
    {"@BICPS:w@", kSample, "0"},
    {"@BOARDNAME:w@", kSample, "Tobe's Place", 282},
    {"@BPS:w@", kSample, "38400", 285},
    {"@BYTECREDIT:w@", kSample, "5:1", 257},
    {"@BYTELIMIT:w@", kSample, "UNLIMITED", 267},
    {"@BYTERATIO:w@", kSample, "1:1"},
    {"@BYTESLEFT:w@", kSample, "92092", 266},
    {"@CARRIER:w@", kSample, "14400"},
    {"@CITY:w@", kSample, "Elmridge, Idaho ", 221},
    {"@CLREOL:w@", kRemoved, "", 217},
    {"@CLS:w@", kRemoved, "", 213},
    {"@CONFNAME:w@", kSample, "TOBES-PLACE"},
    {"@CONFNUM:w@", kSample, "7"},
    {"@CREDLEFT:w@", kSample, "380"},
    {"@CREDNOW:w@", kSample, "0"},
    {"@CREDSTART:w@", kSample, "500"},
    {"@CREDUSED:w@", kSample, "120"},
    {"@CURMSGNUM:w@", kSample, "4851"},
    {"@DATAPHONE:w@", kSample, " 555 010-4471", 272},
    {"@DAYBYTES:w@", kSample, "345621", 293},
    {"@DIRNAME:w@", kSample, "Downloads", 248},
    {"@DIRNUM:w@", kSample, "23", 249},
    {"@DLBYTES:w@", kSample, "23455749", 268},
    {"@DLFILES:w@", kSample, "5673", 269},
    {"@EVENT:w@", kSample, "04:30"},
    {"@EXPDATE:w@", kClock, "", 243},
    {"@EXPDAYS:w@", kClock, "", 289},
    {"@FBYTES:w@", kSample, "23,454", 250},
    {"@FFILES:w@", kSample, "11,154", 251},
    {"@FILECREDIT:w@", kSample, "3:1", 258},
    {"@FILERATIO:w@", kSample, "232:1", 288},
    {"@FIRST:w@", kSample, "Tobin", 220},
    {"@FIRSTU:w@", kSample, "VALE", 274},
    {"@FNUM:w@", kSample, "11", 252},
    {"@FREESPACE:w@", kSample, "212992000"},
    {"@HIGHMSGNUM:w@", kSample, "4870"},
    {"@HOMEPHONE:w@", kSample, " 555 010-4470", 273},
    {"@INCONF:w@", kSample, "TOBES-PLACE Conference", 245},
    {"@KBLEFT:w@", kSample, "23", 275},
    {"@KBLIMIT:w@", kSample, "UNLIMITED"},
    {"@LASTCALLERNODE:w@", kSample, "Rowan Hale"},
    {"@LASTCALLERSYSTEM:w@", kSample, "Rowan Hale", 284},
    {"@LASTDATEON:w@", kSample, "11-12-93", 276},
    {"@LASTTIMEON:w@", kSample, "11:02", 277},
    {"@LMR:w@", kSample, "4851"},
    {"@LOGDATE:w@", kClock, "", 263},
    {"@LOGTIME:w@", kClock, "", 264},
    {"@LOWMSGNUM:w@", kSample, "1"},
    {"@MAXBYTES:w@", kSample, "1,500,000", 254},
    {"@MAXFILES:w@", kSample, "1,500", 253},
    {"@MINLEFT:w@", kSample, "60", 278},
    {"@MORE:w@", kRemoved, "", 215},
    {"@MSGLEFT:w@", kSample, "4232", 287},
    {"@MSGREAD:w@", kSample, "34521", 286},
    {"@NOCHAR:w@", kSample, "N", 259},
    {"@NODE:w@", kSample, "2", 283},
    {"@NUMBLT:w@", kSample, "12"},
    {"@NUMCALLS:w@", kSample, "48213"},
    {"@NUMCONF:w@", kSample, "1199", 265},
    {"@NUMDIR:w@", kSample, "40"},
    {"@NUMTIMESON:w@", kSample, "129", 279},
    {"@OFFHOURS:w@", kSample, "01:00-06:00"},
    {"@OPTEXT:w@", kOptionText, "", 246},
    {"@PAUSE:w@", kRemoved},
    {"@POFF:w@", kRemoved, "", 237},
    {"@PON:w@", kRemoved, "", 238},
    {"@PRODESC:w@", kSample, "Zmodem  (Batch U/L and D/L)", 292},
    {"@PROLTR:w@", kSample, "Z", 291},
    {"@PWXDATE:w@", kClock, "", 261},
    {"@PWXDAYS:w@", kClock, "", 262},
    {"@QOFF:w@", kRemoved, "", 240},
    {"@QON:w@", kRemoved, "", 239},
    {"@RATIOBYTES:w@", kSample, "500:1", 255},
    {"@RATIOFILES:w@", kSample, "700:1", 256},
    {"@RBYTES:w@", kSample, "0"},
    {"@RCPS:w@", kSample, "0"},
    {"@REAL:w@", kSample, "Tobin Vale"},
    {"@RFILES:w@", kSample, "0"},
    {"@SBYTES:w@", kSample, "23454"},
    {"@SCPS:w@", kSample, "1650"},
    {"@SECURITY:w@", kSample, "110", 280},
    {"@SFILES:w@", kSample, "1"},
    {"@SYSDATE:w@", kClock, "", 242},
    {"@SYSOPIN:w@", kSample, "08:00"},
    {"@SYSOPOUT:w@", kSample, "22:00"},
    {"@SYSTIME:w@", kClock, "", 241},
    {"@TIMELEFT:w@", kSample, "60", 281},
    {"@TIMELIMIT:w@", kSample, "60", 290},
    {"@TIMEUSED:w@", kSample, "0"},
    {"@TOTALTIME:w@", kSample, "0"},
    {"@UPBYTES:w@", kSample, "23484384", 270},
    {"@UPFILES:w@", kSample, "8384", 271},
    {"@USER:w@", kSample, "Tobin Vale", 219},
    {"@WAIT:w@", kRemoved, "", 216},
    {"@WHO:w@", kRemoved},
    {"@XOFF:w@", kRemoved},
    {"@XON:w@", kRemoved},
    {"@YESCHAR:w@", kSample, "Y", 260},
};
// The finder keeps row numbers in single bytes, and colours as row + 1, so the scheme holds for up
// to 255 rows. A new row changes this count and, for a macro, one of the counts checked below.
static_assert(std::size(kCodes) == 169);

// Capitals only, so "a9" is no colour pair while "A9" is.
constexpr bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Needs a character that IsHexDigit accepts. The digits come before the letters in ASCII, so one
// comparison tells them apart: 'F' gives 5 + 10 = 15.
constexpr int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The exact length keeps macros that begin with X out of the colours: "@XA9" has four characters,
// "@XON@" has five. Whatever is neither a colour nor ends in ":w@" counts as bare, so a width row
// with a capital W would be filed as a bare macro.
constexpr ExtendedForm Form(std::string_view code) {
  if (code.size() == 4 && code[1] == 'X' && IsHexDigit(code[2]) && IsHexDigit(code[3])) {
    return ExtendedForm::kColour;
  }
  return code.ends_with(":w@") ? ExtendedForm::kWidth : ExtendedForm::kBare;
}

// Strips what surrounds the name. A colour code has no closing "@" and loses one character; a
// width form loses one in front and three behind, so the 8 characters of "@USER:w@" leave the 4 of
// "USER". The result is a view into `code`.
constexpr std::string_view Name(std::string_view code) {
  switch (Form(code)) {
    case ExtendedForm::kColour:
      return code.substr(1);
    case ExtendedForm::kWidth:
      return code.substr(1, code.size() - 4);
    case ExtendedForm::kBare:
      break;
  }
  return code.substr(1, code.size() - 2);
}

// Where each code is found: the colour codes by their two digits, the macros by form and name
// in name order, for a binary search.
struct Finder {
  // The offset of one lets the zero-filled array mean "no such colour" even though row 0 is itself
  // a colour: "@X19" is stored as 1 at index 1 * 16 + 9 = 25.
  std::array<std::uint8_t, 256> colour{};  // row + 1 by digit pair; 0 for none
  // Both lists have room for every row, because their lengths are known only once the rows are
  // filed. Entries past the count stay 0, which would read as row 0, so users of a list must stop
  // at its count.
  std::array<std::uint8_t, std::size(kCodes)> bare{};
  std::array<std::uint8_t, std::size(kCodes)> width{};
  std::size_t bare_count = 0, width_count = 0;
};

// Files the rows in table order, then puts the two macro lists in name order. It runs in a
// constant expression, so an index outside an array would stop the build.
constexpr Finder BuildFinder() {
  Finder finder;
  for (std::size_t row = 0; row < std::size(kCodes); ++row) {
    const std::string_view code = kCodes[row].code;
    switch (Form(code)) {
      case ExtendedForm::kColour:
        // The two digits make a number from 0 to 255: "@XA9" goes to 10 * 16 + 9 = 169.
        finder.colour[HexValue(code[2]) * 16 + HexValue(code[3])] =
            static_cast<std::uint8_t>(row + 1);
        break;
      case ExtendedForm::kBare:
        finder.bare[finder.bare_count++] = static_cast<std::uint8_t>(row);
        break;
      case ExtendedForm::kWidth:
        finder.width[finder.width_count++] = static_cast<std::uint8_t>(row);
        break;
    }
  }
  // Find compares names in this same order. If the two differed, its binary search could miss rows
  // that are present.
  auto by_name = [](std::uint8_t a, std::uint8_t b) {
    return Name(kCodes[a].code) < Name(kCodes[b].code);
  };
  // Just the filled part is sorted; the unused zeros behind it would otherwise mix row 0 in among
  // the macro names.
  std::sort(finder.bare.begin(), finder.bare.begin() + finder.bare_count, by_name);
  std::sort(finder.width.begin(), finder.width.begin() + finder.width_count, by_name);
  return finder;
}

constexpr Finder kFinder = BuildFinder();

// With the 30 colours these make up the 169 rows. A row whose spelling puts it in the wrong form
// shifts a count and stops the build.
static_assert(kFinder.bare_count == 38 && kFinder.width_count == 101);

// Binary search in one of the sorted lists; `first` and `count` must describe its filled part. The
// name must match exactly, capitals included.
const ExtendedCode* Find(const std::uint8_t* first, std::size_t count, std::string_view name) {
  const std::uint8_t* const last = first + count;
  const std::uint8_t* const found = std::lower_bound(
      first, last, name,
      [](std::uint8_t row, std::string_view key) { return Name(kCodes[row].code) < key; });
  // The search stops at the first name not less than the one sought, which may be a different one.
  // Among the width forms "FIRSTS" lands on "FIRSTU", so the name has to be compared again; a name
  // after the last one lands on `last`, which must not be read.
  if (found == last || Name(kCodes[*found].code) != name) return nullptr;
  return &kCodes[*found];
}

}  // namespace

// Gives the rows in the order they are written above, not in the finder's name order.
std::span<const ExtendedCode> ExtendedCodes() { return kCodes; }

ExtendedForm FormOf(const ExtendedCode& code) { return Form(code.code); }

std::string_view NameOf(const ExtendedCode& code) { return Name(code.code); }

const ExtendedCode* FindExtendedColour(char first, char second) {
  // HexValue and the array index depend on this check: a small 'a' would count as 42, and 42 * 16
  // = 672 lies far outside the 256 entries.
  if (!IsHexDigit(first) || !IsHexDigit(second)) return nullptr;
  const std::uint8_t row = kFinder.colour[HexValue(first) * 16 + HexValue(second)];
  // Undoes the offset of one. "@X1A" has valid digits but no row, so its entry is 0 and the answer
  // is null.
  return row == 0 ? nullptr : &kCodes[row - 1];
}

// The form matters because a name can be in both lists or in just one: PAUSE has a bare and a
// width row, USER a width row only, HANGUP a bare one only. Colours are looked up by digits, so
// asking for that form here gives null.
const ExtendedCode* FindExtendedMacro(ExtendedForm form, std::string_view name) {
  if (form == ExtendedForm::kBare) return Find(kFinder.bare.data(), kFinder.bare_count, name);
  if (form == ExtendedForm::kWidth) return Find(kFinder.width.data(), kFinder.width_count, name);
  return nullptr;
}

}  // namespace codewash
