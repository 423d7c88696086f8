/*
 * Builds the numbered table of codes at compile time and finds which entry stands at a place in a
 * text. The builder adds the generated colour codes as entries 1 to 212 and the listed rows as 213
 * to 296, then derives the capital spellings, and from those the hash chains, so these steps must
 * keep their order. FindAt follows one chain, picked by the first four bytes. Other code refers to
 * entries by number, so positions matter as much as contents.
 */
#include "codes/code_table.h"

#include "strings/text.h"

namespace codewash {
namespace {

struct Row {
  std::string_view text;
  CodeRule rule;
  std::string_view sample = {};
};

constexpr CodeRule kRemoved = CodeRule::kRemoved;
constexpr CodeRule kSample = CodeRule::kSample;
constexpr CodeRule kClock = CodeRule::kClock;
constexpr CodeRule kSpecial = CodeRule::kSpecial;

// Entries 213 to 296, in order.
constexpr Row kListed[] = {
    {"@CLS@", kRemoved},
    {"@BEEP@", kRemoved},
    {"@MORE@", kRemoved},
    {"@WAIT@", kRemoved},
    {"@CLREOL@", kRemoved},
    {"@ENV=", kSpecial},
    {"@USER@", kSample, "Tobin Vale"},
    {"@FIRST@", kSample, "Tobin"},
    {"@CITY@", kSample, "Elmridge, Idaho "},
    {"@X0A", kRemoved},
    {"@X0B", kRemoved},
    {"@X0C", kRemoved},
    {"@X0D", kRemoved},
    {"@X0E", kRemoved},
    {"@X0F", kRemoved},
    {"@X01", kRemoved},
    {"@X02", kRemoved},
    {"@X03", kRemoved},
    {"@X04", kRemoved},
    {"@X05", kRemoved},
    {"@X06", kRemoved},
    {"@X07", kRemoved},
    {"@X08", kRemoved},
    {"| Uploaded by:", kSpecial},
    {"@POFF@", kRemoved},
    {"@PON@", kRemoved},
    {"@QON@", kRemoved},
    {"@QOFF@", kRemoved},
    {"@SYSTIME@", kClock},
    {"@SYSDATE@", kClock},
    {"@EXPDATE@", kClock},
    {"@DELAY:@", kSpecial},
    {"@INCONF:@", kSpecial},
    {"@OPTEXT@", kSpecial},
    {"@alias@", kSample, "Night Owl"},
    {"@dirname@", kSample, "Downloads"},
    {"@dirnum@", kSample, "23"},
    {"@fbytes@", kSample, "23,454"},
    {"@ffiles@", kSample, "11,154"},
    {"@fnum@", kSample, "11"},
    {"@maxfiles@", kSample, "1,500"},
    {"@maxbytes@", kSample, "1,500,000"},
    {"@ratiobytes@", kSample, "500:1"},
    {"@ratiofiles@", kSample, "700:1"},
    {"@bytecredit@", kSample, "5:1"},
    {"@filecredit@", kSample, "3:1"},
    {"@nochar@", kSample, "N"},
    {"@yeschar@", kSample, "Y"},
    {"@pwxdate@", kClock},
    {"@pwxdays@", kClock},
    {"@logdate@", kClock},
    {"@logtime@", kClock},
    {"@numconf@", kSample, "1199"},
    {"@BYTESLEFT@", kSample, "92092"},
    {"@BYTELIMIT@", kSample, "UNLIMITED"},
    {"@DLBYTES@", kSample, "23455749"},
    {"@DLFILES@", kSample, "5673"},
    {"@UPBYTES@", kSample, "23484384"},
    {"@UPFILES@", kSample, "8384"},
    {"@DATAPHONE@", kSample, " 555 010-4471"},
    {"@HOMEPHONE@", kSample, " 555 010-4470"},
    {"@FIRSTU@", kSample, "VALE"},
    {"@KBLEFT@", kSample, "23"},
    {"@LASTDATEON@", kSample, "11-12-93"},
    {"@LASTTIMEON@", kSample, "11:02"},
    {"@MINLEFT@", kSample, "60"},
    {"@NUMTIMESON@", kSample, "129"},
    {"@SECURITY@", kSample, "110"},
    {"@TIMELEFT@", kSample, "60"},
    {"@BOARDNAME@", kSample, "Tobe's Place"},
    {"@NODE@", kSample, "2"},
    {"@LASTCALLERSYSTEM@", kSample, "Rowan Hale"},
    {"@BPS@", kSample, "38400"},
    {"@MSGREAD@", kSample, "34521"},
    {"@MSGLEFT@", kSample, "4232"},
    {"@FILERATIO@", kSample, "232:1"},
    {"@EXPDAYS@", kClock},
    {"@TIMELIMIT@", kSample, "60"},
    {"@PROLTR@", kSample, "Z"},
    {"@PRODESC@", kSample, "Zmodem  (Batch U/L and D/L)"},
    {"@DAYBYTES@", kSample, "345621"},
    {"@X09", kRemoved},
    {"|", kSpecial},
    {"@POS:", kSpecial},
};
// This catches a row added or lost, but not two rows that changed places; the checks on single
// entries further down cover a few positions.
static_assert(std::size(kListed) == 296 - 212);

}  // namespace

// Fills a table at compile time; the only code that writes one.
class CodeTableBuilder {
 public:
  static constexpr CodeTable Build();
};

constexpr CodeTable CodeTableBuilder::Build() {
  CodeTable table;
  int index = 0;
  auto add = [&](std::string_view text, CodeRule rule, std::string_view sample) {
    // Numbering starts at 1, which leaves 0 free to mean "no entry" in the chains and in what
    // FindAt returns.
    CodeEntry& entry = table.entries_[++index];
    entry.index = static_cast<std::uint16_t>(index);
    entry.stored = CodeText(text);
    entry.rule = rule;
    entry.sample = sample;
  };

  // These two come first by hand because the loops below begin at first digit 1.
  add("@X00", kRemoved, {});
  add("@X01", kRemoved, {});
  // Neither list holds a 9, so no code such as "@X19" is made here. Fourteen first digits times
  // fifteen second ones give 210 entries, 3 to 212; "@XA0" has eight full rows before it and lands
  // on 3 + 8 * 15 = 123.
  constexpr std::string_view kFirstDigits = "12345678ABCDEF";
  constexpr std::string_view kSecondDigits = "012345678ABCDEF";
  for (char first : kFirstDigits) {
    for (char second : kSecondDigits) {
      // The array has no closing zero, so its length is given outright.
      const char code[] = {'@', 'X', first, second};
      add(std::string_view(code, 4), kRemoved, {});
    }
  }
  for (const Row& row : kListed) add(row.text, row.rule, row.sample);

  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    CodeEntry& entry = table.entries_[i];
    // The stored spelling keeps its case while the compared one is in capitals: entry 247 is
    // stored as "@alias@" and matched as "@ALIAS@".
    entry.compare = entry.stored;
    for (std::size_t at = 0; at < entry.compare.view().size(); ++at) {
      entry.compare[at] = CapitalOf(entry.compare[at]);
    }
  }

  // Chains stay in ascending index order, so FindAt meets the earliest entry first.
  std::array<std::uint16_t, 1u << CodeTable::kBucketBits> last{};
  for (int i = CodeTable::kFirst; i <= CodeTable::kLast; ++i) {
    const std::string_view text = table.Compare(i);
    if (text.size() < 4) continue;  // the bar, found on its own
    const unsigned bucket = CodeTable::Bucket(text[0], text[1], text[2], text[3]);
    table.head_[i] = CodeTable::Head(text[0], text[1], text[2], text[3]);
    if (last[bucket] == 0) {
      table.bucket_[bucket] = static_cast<std::uint16_t>(i);
    } else {
      // New entries are linked behind the last one of their bucket. "@X01" is entry 2 and again
      // entry 228, and this order makes a search meet 2 first.
      table.next_in_bucket_[last[bucket]] = static_cast<std::uint16_t>(i);
    }
    last[bucket] = static_cast<std::uint16_t>(i);
  }
  return table;
}

namespace {

constexpr CodeTable kFixedTable = CodeTableBuilder::Build();

// These pin the order of the table and the index formulas for colour codes to each other, so a
// change to one alone stops the build.
static_assert(kFixedTable.Compare(17) == "@X1F");
static_assert(kFixedTable.Compare(123) == "@XA0");
static_assert(kFixedTable.Compare(212) == "@XFF");
static_assert(kFixedTable.Compare(236) == "| UPLOADED BY:");
static_assert(kFixedTable.Compare(247) == "@ALIAS@");
static_assert(kFixedTable.Compare(296) == "@POS:");
static_assert(ColourCodeIndex('1', 'F') == 17 && ColourCodeIndex('F', 'F') == 212);
static_assert(LaterColourCodeIndex('0', 'A') == 222 && LaterColourCodeIndex('0', '8') == 235);

}  // namespace

// Returns the earliest entry above `after` that matches at `at`, or 0. Passing the last result
// back in finds the next entry for the same place: "@X01" gives 2, then 228. The comparison is
// byte for byte against capitals, so lower-case text does not match.
int CodeTable::FindAt(std::string_view text, std::size_t at, int after) const {
  if (at >= text.size()) return 0;
  if (text.size() - at >= 4) {
    const char* const p = text.data() + at;
    const std::uint32_t head = Head(p[0], p[1], p[2], p[3]);
    for (int i = bucket_[Bucket(p[0], p[1], p[2], p[3])]; i != 0; i = next_in_bucket_[i]) {
      // Different heads can share a bucket, so the head is compared as well.
      if (i <= after || head_[i] != head) continue;
      const std::string_view code = Compare(i);
      // Four equal bytes already settle a code of length four. For longer codes compare() clips at
      // the end of the text, so a code cut short there is simply unequal.
      if (code.size() == 4 || text.compare(at, code.size(), code) == 0) return i;
    }
  }
  // The bar is too short for the chains and comes last among the entries that start with "|". At
  // "| UPLOADED BY:" the search gives 236 first, 295 after that, and then 0.
  return text[at] == '|' && after < 295 ? 295 : 0;
}

CodeTable BuildCodeTable() { return CodeTableBuilder::Build(); }

// The reference is to a constant with static lifetime, so callers may keep it.
const CodeTable& FixedCodeTable() { return kFixedTable; }

}  // namespace codewash
