// Whole ENCRIPT and DECRIPT runs on the simulated machine.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

// Runs ENCRIPT and DECRIPT from the argument to the work file Strip.$$$ and compares bytes. A
// table of cases fixes the translation and its edges, one run checks what stays on the screen, and
// the last feeds the work file of an ENCRIPT run to DECRIPT in the same host to get the original
// back.
struct TransformCase {
  const char* what;
  std::string tail;
  std::string input;
  std::string expected;
};

TEST(EbcdicRun, TranslatesLineByLine) {
  // A last line without an end gains CR LF, but an empty file stays empty. UPCASE is ignored
  // beside ENCRIPT: "a" becomes 81, not the C1 of a capital, and @X1F is encoded as four plain
  // characters. The split literal keeps "b" out of the hex escape before it.
  for (const TransformCase& c : {
           TransformCase{"hello", "in;ENCRIPT", "Hello", "\xC8\x85\x93\x93\x96\r\n"},
           TransformCase{"and back", "in;DECRIPT", "\xC8\x85\x93\x93\x96\r\n", "Hello\r\n"},
           TransformCase{"tab", "in;ENCRIPT", "\t", "\x05\r\n"},
           TransformCase{"high bytes pass encoding", "in;ENCRIPT", "\xC1\xFF", "\xC1\xFF\r\n"},
           TransformCase{"EBCDIC line feed stays in the line", "in;DECRIPT",
                         "a\x25"
                         "b",
                         "/\nb\r\n"},
           TransformCase{"decoding ASCII", "in;DECRIPT", "Aa @?", "A/  \x1a\r\n"},
           TransformCase{"empty file", "in;ENCRIPT", "", ""},
           TransformCase{"empty lines", "in;ENCRIPT", "\r\n\r\nA", "\r\n\r\n\xC1\r\n"},
           TransformCase{"no options apply", "in;UPCASE;ENCRIPT", "a\f\r\n\r\n@X1F",
                         "\x81\x0C\r\n\r\n\x7C\xE7\xF1\xC6\r\n"},
           TransformCase{"the first transform word decides", "in;DECRIPT;ENCRIPT", "\xC1", "A\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    SimHost sim;
    sim.terminal = false;
    sim.AddFile("IN", c.input);
    EXPECT_EQ(sim.RunArguments({c.tail}), 0);
    EXPECT_EQ(sim.FileText("Strip.$$$"), c.expected);
    EXPECT_TRUE(sim.notices().empty());
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

TEST(EbcdicRun, LeavesItsWindowsOnTheScreen) {
  SimHost sim;
  sim.AddFile("IN", "Hello\r\nWorld\r\n");
  EXPECT_EQ(sim.RunArguments({"in;ENCRIPT"}), 0);
  EXPECT_EQ(sim.RowText(3).substr(31, 15), " Codewash v1.0 ");
  EXPECT_NE(sim.RowText(13).find("Done!"), std::string::npos);
  EXPECT_EQ(sim.screen().CursorRow(), 24);
  EXPECT_EQ(sim.screen().CursorColumn(), 1);
  EXPECT_EQ(sim.screen().Foreground(), 15);
  EXPECT_EQ(sim.screen().Background(), 0);
}

TEST(EbcdicRun, RoundTripThroughTheWorkFileGivesTheTextBack) {
  SimHost sim;
  std::string text;
  for (int c = 1; c < 128; ++c) {
    // CR and LF would end the line and 26 is the DOS end-of-file mark. Bytes from 128 up cannot
    // make the round trip: C1 passes ENCRIPT unchanged, but DECRIPT turns it into "A".
    if (c != '\r' && c != '\n' && c != 26) text += static_cast<char>(c);
  }
  const std::string original = "Plain line\r\n" + text + "\r\n\r\nlast\r\n";
  sim.AddFile("IN", original);
  EXPECT_EQ(sim.RunArguments({"in;ENCRIPT"}), 0);
  // If neither run translated anything, the final comparison would still hold; this check rules
  // that out.
  EXPECT_NE(sim.FileText("Strip.$$$"), original);
  // The input is also the file this run writes, so it must be read before it is replaced.
  EXPECT_EQ(sim.RunArguments({"strip.$$$;DECRIPT"}), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), original);
}

}  // namespace
}  // namespace codewash
