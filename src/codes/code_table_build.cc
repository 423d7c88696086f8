// The table's entries and how it is built: run once, so kept apart from its lookup, which
// every line goes through.
#include "codes/code_table.h"

#include "strings/text.h"

namespace codewash {
namespace {

// The fields stand in the order the braces of kListed give them. Text, rule and kind are always
// given; a row with an argument writes an empty `sample` to reach the last field.
struct Row {
  std::string_view text;
  CodeRule rule;
  CodeKind kind;
  std::string_view sample = {};
  bool argument = false;
};

constexpr CodeRule kRemoved = CodeRule::kRemoved;
constexpr CodeRule kSample = CodeRule::kSample;
constexpr CodeRule kClock = CodeRule::kClock;
constexpr CodeRule kSpecial = CodeRule::kSpecial;
using Kind = CodeKind;
constexpr bool kArgument = true;  // the code runs on to the "@" that closes its argument

// Entries 213 to 296, in order.
constexpr Row kListed[] = {
    {"@CLS@", kRemoved, Kind::kScreen},
    {"@BEEP@", kRemoved, Kind::kScreen},
    {"@MORE@", kRemoved, Kind::kScreen},
    {"@WAIT@", kRemoved, Kind::kScreen},
    {"@CLREOL@", kRemoved, Kind::kScreen},
    {"@ENV=", kSpecial, Kind::kEnvironment, {}, kArgument},
    {"@USER@", kSample, Kind::kMacro, "Tobin Vale"},
    {"@FIRST@", kSample, Kind::kMacro, "Tobin"},
    {"@CITY@", kSample, Kind::kMacro, "Elmridge, Idaho "},
    {"@X0A", kRemoved, Kind::kColour},
    {"@X0B", kRemoved, Kind::kColour},
    {"@X0C", kRemoved, Kind::kColour},
    {"@X0D", kRemoved, Kind::kColour},
    {"@X0E", kRemoved, Kind::kColour},
    {"@X0F", kRemoved, Kind::kColour},
    {"@X01", kRemoved, Kind::kColour},
    {"@X02", kRemoved, Kind::kColour},
    {"@X03", kRemoved, Kind::kColour},
    {"@X04", kRemoved, Kind::kColour},
    {"@X05", kRemoved, Kind::kColour},
    {"@X06", kRemoved, Kind::kColour},
    {"@X07", kRemoved, Kind::kColour},
    {"@X08", kRemoved, Kind::kColour},
    {"| Uploaded by:", kSpecial, Kind::kListing},
    {"@POFF@", kRemoved, Kind::kScreen},
    {"@PON@", kRemoved, Kind::kScreen},
    {"@QON@", kRemoved, Kind::kScreen},
    {"@QOFF@", kRemoved, Kind::kScreen},
    {"@SYSTIME@", kClock, Kind::kClock},
    {"@SYSDATE@", kClock, Kind::kClock},
    {"@EXPDATE@", kClock, Kind::kClock},
    {"@DELAY:@", kSpecial, Kind::kPosition, {}, kArgument},
    {"@INCONF:@", kSpecial, Kind::kMacro, {}, kArgument},
    {"@OPTEXT@", kSpecial, Kind::kMacro},
    {"@alias@", kSample, Kind::kMacro, "Night Owl"},
    {"@dirname@", kSample, Kind::kMacro, "Downloads"},
    {"@dirnum@", kSample, Kind::kMacro, "23"},
    {"@fbytes@", kSample, Kind::kMacro, "23,454"},
    {"@ffiles@", kSample, Kind::kMacro, "11,154"},
    {"@fnum@", kSample, Kind::kMacro, "11"},
    {"@maxfiles@", kSample, Kind::kMacro, "1,500"},
    {"@maxbytes@", kSample, Kind::kMacro, "1,500,000"},
    {"@ratiobytes@", kSample, Kind::kMacro, "500:1"},
    {"@ratiofiles@", kSample, Kind::kMacro, "700:1"},
    {"@bytecredit@", kSample, Kind::kMacro, "5:1"},
    {"@filecredit@", kSample, Kind::kMacro, "3:1"},
    {"@nochar@", kSample, Kind::kMacro, "N"},
    {"@yeschar@", kSample, Kind::kMacro, "Y"},
    {"@pwxdate@", kClock, Kind::kClock},
    {"@pwxdays@", kClock, Kind::kClock},
    {"@logdate@", kClock, Kind::kClock},
    {"@logtime@", kClock, Kind::kClock},
    {"@numconf@", kSample, Kind::kMacro, "1199"},
    {"@BYTESLEFT@", kSample, Kind::kMacro, "92092"},
    {"@BYTELIMIT@", kSample, Kind::kMacro, "UNLIMITED"},
    {"@DLBYTES@", kSample, Kind::kMacro, "23455749"},
    {"@DLFILES@", kSample, Kind::kMacro, "5673"},
    {"@UPBYTES@", kSample, Kind::kMacro, "23484384"},
    {"@UPFILES@", kSample, Kind::kMacro, "8384"},
    {"@DATAPHONE@", kSample, Kind::kMacro, " 555 010-4471"},
    {"@HOMEPHONE@", kSample, Kind::kMacro, " 555 010-4470"},
    {"@FIRSTU@", kSample, Kind::kMacro, "VALE"},
    {"@KBLEFT@", kSample, Kind::kMacro, "23"},
    {"@LASTDATEON@", kSample, Kind::kMacro, "11-12-93"},
    {"@LASTTIMEON@", kSample, Kind::kMacro, "11:02"},
    {"@MINLEFT@", kSample, Kind::kMacro, "60"},
    {"@NUMTIMESON@", kSample, Kind::kMacro, "129"},
    {"@SECURITY@", kSample, Kind::kMacro, "110"},
    {"@TIMELEFT@", kSample, Kind::kMacro, "60"},
    {"@BOARDNAME@", kSample, Kind::kMacro, "Tobe's Place"},
    {"@NODE@", kSample, Kind::kMacro, "2"},
    {"@LASTCALLERSYSTEM@", kSample, Kind::kMacro, "Rowan Hale"},
    {"@BPS@", kSample, Kind::kMacro, "38400"},
    {"@MSGREAD@", kSample, Kind::kMacro, "34521"},
    {"@MSGLEFT@", kSample, Kind::kMacro, "4232"},
    {"@FILERATIO@", kSample, Kind::kMacro, "232:1"},
    {"@EXPDAYS@", kClock, Kind::kClock},
    {"@TIMELIMIT@", kSample, Kind::kMacro, "60"},
    {"@PROLTR@", kSample, Kind::kMacro, "Z"},
    {"@PRODESC@", kSample, Kind::kMacro, "Zmodem  (Batch U/L and D/L)"},
    {"@DAYBYTES@", kSample, Kind::kMacro, "345621"},
    {"@X09", kRemoved, Kind::kColour},
    {"|", kSpecial, Kind::kBar},
    {"@POS:", kSpecial, Kind::kPosition, {}, kArgument},
};
// A row's place decides its index: the first is 213, so "@X0A", the tenth, is 222.
// LaterColourCodeIndex and CodeTable::FindAt hold such numbers as constants, 295 for the bar among
// them. This test catches a row added or lost, but not two rows swapped.
static_assert(std::size(kListed) == 296 - 212);

}  // namespace

// Fills a table at compile time; the only code that writes one.
class CodeTableBuilder {
 public:
  static constexpr CodeTable Build();
};

// Works in three passes that build on one another: the entries, then their compare texts, then the
// chains, which are hashed from the compare texts. The index arrays start at zero, and since entry
// 0 is unused, 0 can mean an empty bucket and the end of a chain.
constexpr CodeTable CodeTableBuilder::Build() {
  CodeTable table;
  int index = 0;
  auto add = [&](const Row& row) {
    CodeEntry& entry = table.entries_[++index];
    entry.index = static_cast<std::uint16_t>(index);
    entry.stored = CodeText(row.text);
    entry.rule = row.rule;
    entry.kind = row.kind;
    // The sample stays a view, unlike the text, which CodeText copies; it has to point at
    // characters that outlive the table, as the literals in kListed do.
    entry.sample = row.sample;
    entry.argument = row.argument;
  };

  // First digit 0 gives only these two entries here; the others come later, from kListed, where
  // "@X01" stands a second time.
  add({"@X00", kRemoved, Kind::kColour});
  add({"@X01", kRemoved, Kind::kColour});
  // Both digit orders must match the ones in colour_digits, from which ColourCodeIndex computes an
  // index without searching: for "@XA0", A is the 9th first digit and 0 the 1st second digit, so 3
  // + 15 * 8 + 0 = 123. The loops add 14 * 15 = 210 entries, up to 212.
  constexpr std::string_view kFirstDigits = "12345678ABCDEF";
  constexpr std::string_view kSecondDigits = "012345678ABCDEF";
  for (char first : kFirstDigits) {
    for (char second : kSecondDigits) {
      const char code[] = {'@', 'X', first, second};
      add({std::string_view(code, 4), kRemoved, Kind::kColour});
    }
  }
  for (const Row& row : kListed) add(row);

  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    CodeEntry& entry = table.entries_[i];
    entry.compare = entry.stored;
    for (std::size_t at = 0; at < entry.compare.view().size(); ++at) {
      // FindAt compares byte for byte with this capital form, while `stored` keeps the text as
      // listed: entry 247 is stored as "@alias@" and found as "@ALIAS@".
      entry.compare[at] = CapitalOf(entry.compare[at]);
    }
  }

  // Chains stay in ascending index order, so FindAt meets the earliest entry first.
  std::array<std::uint16_t, 1u << CodeTable::kBucketBits> last{};
  // `last` holds the newest entry of each bucket, to which the next is linked. Entries 2 and 228
  // are both "@X01" and share a bucket; with 2 linked first, FindAt returns 2, and 228 when
  // `after` is 2.
  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    const std::string_view text = table.Compare(i);
    if (text.size() < 4) continue;  // the bar, found on its own
    const unsigned bucket = CodeTable::Bucket(text[0], text[1], text[2], text[3]);
    table.head_[i] = CodeTable::Head(text[0], text[1], text[2], text[3]);
    if (last[bucket] == 0) {
      table.bucket_[bucket] = static_cast<std::uint16_t>(i);
    } else {
      table.next_in_bucket_[last[bucket]] = static_cast<std::uint16_t>(i);
    }
    last[bucket] = static_cast<std::uint16_t>(i);
  }
  return table;
}

namespace {

constexpr CodeTable kFixedTable = CodeTableBuilder::Build();

// The build fails here if the entries and the index functions drift apart at these places: 17 and
// 212 are checked both as table entries and as results of ColourCodeIndex.
static_assert(kFixedTable.Compare(17) == "@X1F");
static_assert(kFixedTable.Compare(123) == "@XA0");
static_assert(kFixedTable.Compare(212) == "@XFF");
static_assert(kFixedTable.Compare(236) == "| UPLOADED BY:");
static_assert(kFixedTable.Compare(247) == "@ALIAS@");
static_assert(kFixedTable.Compare(296) == "@POS:");
static_assert(ColourCodeIndex('1', 'F') == 17 && ColourCodeIndex('F', 'F') == 212);
static_assert(LaterColourCodeIndex('0', 'A') == 222 && LaterColourCodeIndex('0', '8') == 235);

}  // namespace

CodeTable BuildCodeTable() { return CodeTableBuilder::Build(); }

#if defined(__wasm__)
// A module is downloaded: the table is built when first asked for, which takes far fewer
// bytes of code than the table itself takes as data.
const CodeTable& FixedCodeTable() {
  // The first call builds the table and later ones return the same object; C++ runs this
  // initialisation once even with several threads calling.
  static const CodeTable table = BuildCodeTable();
  return table;
}
#else
// The table is a compile-time constant, so it is ready even for code that runs while other globals
// are being set up.
const CodeTable& FixedCodeTable() { return kFixedTable; }
#endif

}  // namespace codewash
