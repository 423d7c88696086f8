// Writes the fuzz target's seed inputs and dictionary: one seed for every line of the display
// files in the given folders, a few hand-made lines for the tricky rules, and every code text.
//   rewrite_seeds SEED_DIR DICT_FILE [DISPLAY_FILE_DIR...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "codes/code_table.h"
#include "codes/extended_codes.h"
#include "fuzz_input.h"

namespace {

// Writes numbered seed files and a dictionary for the fuzzer. Each table of lines goes with one
// environment list: main joins the two through EncodeFuzzCase, and WriteSeed stores the bytes
// under a running number. Lines from display files use the first list. The lists hold six strings
// each because DecodeFuzzCase keeps no more than six, cut to 64 characters; a string must not
// contain a newline or a zero byte, which separate the fields.
const std::vector<std::string> kEnvironment = {
    "PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM", "USER=  night owl  ", "A=@X0", "E=ENV",
    "CL=@CLREOL"};

const char* const kHandMade[] = {
    "@X@X1F01",
    "@X@X0901",
    "@X1F@USER@ and @FIRST@ @FIRSTU@ @alias@ @ALIAS@",
    "@X0F| Uploaded by: Sysop",
    "@X09| Uploaded by: Sysop",
    "|  bar first | and | more",
    "FILENAME.ZIP   12345  12-21-94",
    "a/b/c and more text reaching out to 34/ here /",
    "ab@POS:10@c",
    "@POS:1@x",
    "word@DELAY:05@ next",
    "@INCONF@ @INCONF:@",
    "DOWNLOAD with @OPTEXT@",
    "@ENV=PATH@ @ENV=USER@ @ENV=NOPE",
    "@ENV=A@1@ENV=E@=X@",
    "@SYSDATE@ @PWXDAYS@ @EXPDATE@ @EXPDAYS@ @SYSTIME@ @logtime@ @pwxdate@",
    "@CL@X1FS@ @CLS@X1F @@NOCHAR@ODE@ @CLR@CLREOL@EOL@ENV=CL@@",
    // Each replacement forms the next environment code, one join to the left of the last.
    "@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@EN@ENV=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@"
    "V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@",
    "@EN@EN@EN@EN@EN@ENV=E@V=E@V=E@V=E@V=E@ @ENV=E@ @CL@ENV=Z@REOL@",
    "x@EN@ENV=Z@V=Z@ @ENV=Z@ @EN@ENV=A@V=Z@ @ENV=PATH@ENV=Z@",
    "@USER:20@ @USER:21C@ @CITY:5T@ @EXPDAYS:3R@ @USER:0T@ @USER:00R@ @SYSTIME:3T@",
    "Download @OPTEXT:15@ @NUMCALLS:8R@ @PAUSE:5@ @USER:20r@ @USER:256@ @USER:20TR@",
    "@HANGUP@@X9@X000 @NUM@X07CALLS@ @USER:2@X070@ @X9@X195 @USER:@NODE@0@ @@NUMCALLS@@",
    "@X19@HANGUP@ @FOO:5@NODE:3R@ @INCONF:22@ @USER:20@X1F PR@X19OT @OPTEXT:4@",
};

// Values with "@"s, with "@CLREOL@" and with parts of codes, for lines of many environment
// rounds: copies elsewhere in the line, codes without a closing "@", codes sharing "@"s.
const std::vector<std::string> kJoiningEnvironment = {"A=xy",   "C=@CLREOL@", "T=@",
                                                      "W=@@EN", "V=@ENV",     "K=CL@CLR@EOL"};

// Many entries are nested so that taking out one code joins its neighbours into another:
// "@EN@ENV=Z@V=Z@" without its inner "@ENV=Z@" is "@ENV=Z@" again. Z is in no list here, while C
// turns "@CL@ENV=C@REOL@" into "@CL@CLREOL@REOL@".
const char* const kManyRounds[] = {
    "@ENV=C=1@ @ENV=C=2@ @ENV=C=3@ @ENV=C=4@ @ENV=C=5@ @ENV=C=6@ @ENV=C=7@ @ENV=C=8@",
    "@EN@EN@EN@EN@EN@EN@EN@EN@ENV=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@V=Z@ @ENV=Z@",
    "@EN@EN@EN@EN@EN@EN@ENV=T@V=T@V=T@V=T@V=T@V=T@V=T@ENV=T@",
    "@ENV=A=1@ @ENV=B@ENV=A=1@ @ @ENV=A=2@ @ENV=B@ENV=A=2@ @ @ENV=A=3@ @ENV=B@ENV=A=3@ @",
    "@ENV=W=1@ENV=V@ENV=W=1@@ENV=W=2@ENV=V@ENV=W=2@@ENV=W=3@ENV=V@ENV=W=3@",
    "@ENV=A@ENV=A@ENV=A@ENV=A@ENV=A@CL@CLREOL@REOL@x",
    "@ENV=@ENV=@ENV=@ENV=@ENV=@ENV=@ENV=@ENV= @ENV= @ENV= @ENV= @",
    "@ENV=K@ @ENV=K@ @CL@ENV=C@REOL@ @CL@ENV=C@REOL@ @CL@ENV=T@REOL@",
    "@ENV=W@ENV=W@ENV=W@ENV=W@V=W@V=W@V=W@V=W@ @ENV=A=1@ @ENV=A=2@ @ENV=A",
    "ENV=A ENV=A ENV=A @ENV=A=1@ENV=A @ENV=A",
};

// Values whose "@"s fold copies together, and whose "CLREOL"s between "@"s the round removes
// from each copy at once, or leaves for a later round, with lines of copies to fold.
const std::vector<std::string> kFoldingEnvironment = {"D=@@",
                                                      "E=EOL@CLREOL@CL",
                                                      "G=A@CLREOL@B@C",
                                                      "N=@CLREOL@EOL@Z",
                                                      "O=Z@CLR@CLREOL@",
                                                      "H=@CLREOL@CLREOL@CLREOL@"};

// With N's value, "@CLR@ENV=N@" becomes "@CLR@CLREOL@EOL@Z", and removing the whole "@CLREOL@"
// leaves a new one, "@CLREOL@Z".
const char* const kFolding[] = {
    "@ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@ @ENV=D@",
    "@ENV=G@ @ENV=G@ @ENV=G@ @CLR@ENV=G@EOL@ @ENV=G@ENV=G@CLREOL@ @ENV=G@",
    "@CLR@ENV=N@ @CLR@ENV=N@ @CLR@ENV=N@ @ENV=O@EOL@ENV=O@EOL@ENV=O@EOL@",
    "@CLR@ENV=E@CLR@ENV=E@CLR@ENV=E@ @ENV=H@ENV=H@ENV=H@x @ENV=D@CLREOL@ENV=D@",
    "@ENV=D@ENV=D@ENV=N@EN@ENV=D@V=D@ @EN@ENV=O@V=G@ @CL@ENV=D@REOL@",
};

// Binary mode keeps newlines and zero bytes exactly as encoded. The temporary stream closes at the
// end of the statement; a seed with the same number is overwritten, but higher numbers from an
// earlier run stay.
void WriteSeed(const std::filesystem::path& dir, int number, const std::string& bytes) {
  std::ofstream(dir / ("seed-" + std::to_string(number)), std::ios::binary) << bytes;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  // The unsigned type matters: a negative char would be widened by %02X to eight digits. A newline
  // becomes "\x0A", which keeps each dictionary entry on one line.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c < 32 || c > 126) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEED_DIR DICT_FILE [DISPLAY_FILE_DIR...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path seeds = argv[1];
  std::filesystem::create_directories(seeds);
  // One counter runs through all sources, so names can't collide and its final value is the number
  // of seeds. A line added to a table shifts the numbers of all later seeds.
  int number = 0;
  // The default date pick of 0 has its high bit clear, as has the time byte, so the decoder takes
  // fixed values and leaves all six strings as environment.
  for (const char* line : kHandMade) {
    WriteSeed(seeds, number++, codewash::EncodeFuzzCase(kEnvironment, line));
  }
  for (const char* line : kManyRounds) {
    WriteSeed(seeds, number++, codewash::EncodeFuzzCase(kJoiningEnvironment, line));
  }
  for (const char* line : kFolding) {
    WriteSeed(seeds, number++, codewash::EncodeFuzzCase(kFoldingEnvironment, line));
  }
  for (int dir = 3; dir < argc; ++dir) {
    // Subfolders are not entered, and the order of the files is unspecified, so a display line's
    // seed number can differ between machines.
    for (const auto& file : std::filesystem::directory_iterator(argv[dir])) {
      if (file.path().extension() != ".pcb") continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string line;
      for (std::istringstream lines(text.str()); std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The decoder cuts at the same limit, so the seed holds just what will be tested. The
        // carriage return goes first and doesn't count towards it.
        if (line.size() > codewash::kFuzzLineLimit) line.resize(codewash::kFuzzLineLimit);
        WriteSeed(seeds, number++, codewash::EncodeFuzzCase(kEnvironment, line));
      }
    }
  }

  std::ofstream dict(argv[2]);
  const codewash::CodeTable& table = codewash::FixedCodeTable();
  for (int i = codewash::CodeTable::kFirst; i <= codewash::CodeTable::kLast; ++i) {
    dict << Quoted(table[i].compare.view()) << "\n";
    // Both spellings are needed where they differ; the test avoids a duplicate entry where they
    // don't.
    if (table[i].stored.view() != table[i].compare.view()) {
      dict << Quoted(table[i].stored.view()) << "\n";
    }
  }
  for (const codewash::ExtendedCode& code : codewash::ExtendedCodes()) {
    const std::string_view text = code.code;
    // Drops the "w@" but keeps the colon, so "@ABC:w@" is written as "@ABC:" and the fuzzer can
    // put digits where the letter stood.
    dict << Quoted(text.ends_with(":w@") ? text.substr(0, text.size() - 2) : text) << "\n";
  }
  // Mostly fragments rather than whole codes, for the fuzzer to join to other text. The newline is
  // also the byte that ends the environment in an encoded case.
  for (const char* extra :
       {":20@", ":5R@", ":12C@", ":3T@", ":255@", "@HANGUP@", "@DELAY:", "@INCONF@", "@X", "@X0",
        "PROT", "DOWNL", "TRANS", "ENV=", "POS:", "@CLREOL", "12-27-", "\n", "  "}) {
    dict << Quoted(extra) << "\n";
  }
  std::printf("%d seeds in %s, dictionary in %s\n", number, argv[1], argv[2]);
  return 0;
}
