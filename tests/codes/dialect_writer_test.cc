// The boards' dialects: the bytes each writes for a change of attribute, and what it does with
// text that the board would read as a code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/colour_reading.h"
#include "codes/format_writer.h"

namespace codewash {
namespace {

// A line of text in one attribute per piece.
struct Piece {
  // The background is in the high four bits and the foreground in the low four: 0x1F is foreground
  // 15 on background 1, which the pipe cases below expect as |15|17, the background being 16 + 1.
  Attribute attribute;
  std::string text;
};

// Each inner vector is one line. A single writer takes all the lines, so the attribute left by one
// line is still in force at the start of the next, as the cases of repeated colour need.
std::string Write(OutputFormat format, bool ice, const std::vector<std::vector<Piece>>& lines,
                  FormatWriter* used = nullptr) {
  FormatWriter writer{format, ice};
  std::string out;
  for (const auto& pieces : lines) {
    std::string line;
    AttributeRuns runs;
    for (const Piece& piece : pieces) {
      // The run must be added before the text: line.size() is then the offset where this piece
      // starts, so pieces "a" and "b" give runs at 0 and 1.
      AddRun(runs, line.size(), piece.attribute);
      line += piece.text;
    }
    writer.AppendLine(line, runs, out);
  }
  // Ending in the attribute already shown adds no closing code, so the result holds only what the
  // lines themselves called for.
  writer.AppendEnd(out, writer.shown);
  // Copied after the end is written, so a caller reads the counters of the finished output.
  if (used) *used = writer;
  return out;
}

// Pipe and PCBoard codes state the whole attribute, while Ctrl-A codes build on the one in force.
// That is why going from 8F to 0E needs \x01N first: bits can be added one by one, but are cleared
// only by returning to normal.
TEST(DialectWriter, EachChangeOfAttributeWritesTheBoardsCodes) {
  struct Case {
    const char* name;
    std::vector<std::vector<Piece>> lines;
    std::string pipe, ctrl_a, pcboard;
  };
  // The Ctrl-A strings are split after \x01 where a hex digit follows, because "\x014b" would be
  // read as one long escape. Background 1 is written there as digit 4, and background 4 as digit
  // 1.
  const std::vector<Case> cases = {
      {"07 to 1F",
       {{{0x07, "a"}, {0x1F, "b"}}},
       "a|15|17b\r\n",
       "a\x01H\x01"
       "4b\r\n",
       "a@X1Fb\r\n"},
      {"the start of a file in grey writes nothing", {{{0x07, "a"}}}, "a\r\n", "a\r\n", "a\r\n"},
      {"the start of a file in colour",
       {{{0x4E, "a"}}},
       "|14|20a\r\n",
       "\x01Y\x01H\x01"
       "1a\r\n",
       "@X4Ea\r\n"},
      {"to 8C, the high background bit",
       {{{0x8C, "a"}}},
       "|12|24a\r\n",
       "\x01R\x01H\x01I"
       "a\r\n",
       "@X8Ca\r\n"},
      {"the same attribute twice writes nothing",
       {{{0x1F, "a"}}, {{0x1F, "b"}}},
       "|15|17a\r\nb\r\n",
       "\x01H\x01"
       "4a\r\nb\r\n",
       "@X1Fa\r\nb\r\n"},
      {"a line end carries the colour; the next change is from it",
       {{{0x1F, "a"}}, {{0x1E, "b"}}},
       "|15|17a\r\n|14|17b\r\n",
       "\x01H\x01"
       "4a\r\n\x01Y\x01Hb\r\n",
       "@X1Fa\r\n@X1Eb\r\n"},
      {"a bit turned off starts from normal",
       {{{0x8F, "a"}, {0x0E, "b"}}},
       "|15|24a|14|16b\r\n",
       "\x01H\x01I"
       "a\x01N\x01Y\x01Hb\r\n",
       "@X8Fa@X0Eb\r\n"},
      {"back to grey",
       {{{0x1F, "a"}, {0x07, "b"}}},
       "|15|17a|07|16b\r\n",
       "\x01H\x01"
       "4a\x01Nb\r\n",
       "@X1Fa@X07b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // --ice changes what the high bit means, not the code that sets it.
    for (const bool ice : {false, true}) {
      EXPECT_EQ(Write(OutputFormat::kPipe, ice, c.lines), c.pipe);
      EXPECT_EQ(Write(OutputFormat::kCtrlA, ice, c.lines), c.ctrl_a);
      EXPECT_EQ(Write(OutputFormat::kPcboard, ice, c.lines), c.pcboard);
    }
  }
}

// The closing code must come before the last line break, so the end of the file has to be written
// through AppendEnd; after the break the code would stand on a line of its own.
TEST(DialectWriter, TheAttributeTheFileLeavesIsSetOnItsLastLine) {
  FormatWriter writer{OutputFormat::kPcboard, false};
  std::string out;
  AttributeRuns runs;
  AddRun(runs, 0, 0x07);
  AddRun(runs, 1, 0x1F);
  writer.AppendLine("ab", runs, out);
  writer.AppendEnd(out, 0x07);
  EXPECT_EQ(out, "a@X1Fb@X07\r\n");
}

// Codes take up no cells and a row break does not repeat the colour. At width 3, "abcdefg" breaks
// after c and f, and the code for 1F stands inside the second row. At width 4 the break comes
// before that code, and at width 7 the full last row adds no empty one.
TEST(DialectWriter, AWrappedLineIsARowALineTheColourGoingOn) {
  struct Case {
    const char* name;
    int columns;
    std::string pcboard;
  };
  // "abcd" in 07, "efg" in 1F, and the file ends in 4E.
  const std::vector<Case> cases = {
      {"unwrapped", 0, "abcd@X1Fefg@X4E\r\n"},
      {"a row inside a run", 3, "abc\r\nd@X1Fef\r\ng@X4E\r\n"},
      {"a row ending where a colour starts", 4, "abcd\r\n@X1Fefg@X4E\r\n"},
      {"a last row of exactly the width", 7, "abcd@X1Fefg@X4E\r\n"},
      {"a single cell a row", 1, "a\r\nb\r\nc\r\nd\r\n@X1Fe\r\nf\r\ng@X4E\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatWriter writer{OutputFormat::kPcboard, false};
    // Set before the first line is appended; 0 leaves lines unwrapped.
    writer.columns = c.columns;
    std::string out;
    AttributeRuns runs;
    AddRun(runs, 0, 0x07);
    AddRun(runs, 4, 0x1F);
    writer.AppendLine("abcdefg", runs, out);
    writer.AppendEnd(out, 0x4E);
    EXPECT_EQ(out, c.pcboard);
  }
}

// A look-alike is broken by putting the code of the attribute already in force after its first
// character, which splits it without changing the colour: for PCBoard, "a@X19" in 1F becomes
// "a@@X1FX19". Text that merely resembles a code, such as "||" or "@X" at the line's end, must
// pass unchanged.
TEST(DialectWriter, TextThatTheBoardWouldReadAsACodeIsEscapedOrBroken) {
  struct Case {
    const char* name;
    std::string text;  // in 1F, after a first piece in 07
    std::string pipe, ctrl_a, pcboard;
    // Escaped and broken are counted apart: a Ctrl-A byte in the text is escaped by an A written
    // after it, with no colour code put in.
    int pipe_broken, ctrl_a_escaped, ctrl_a_broken, pcboard_broken;
  };
  // The Ctrl-A form begins with \x01N, unlike the first change from 07 to 1F, because here 1F is
  // already in force and is set again from normal.
  const std::string pipe_1f = "|15|17",
                    ctrl_a_1f =
                        "\x01N\x01H\x01"
                        "4",
                    x_1f = "@X1F";
  const std::vector<Case> cases = {
      {"a colour |07", "x|07", "x|" + pipe_1f + "07", "x|" + ctrl_a_1f + "07", "x|07", 1, 0, 1, 0},
      {"a display code |UH", "|UH", "|" + pipe_1f + "UH", "|UH", "|UH", 1, 0, 0, 0},
      {"two bars", "a||b", "a||b", "a||b", "a||b", 0, 0, 0, 0},
      {"a Ctrl-A byte", "a\x01z", "a\x01z",
       "a\x01"
       "Az",
       "a\x01z", 0, 1, 0, 0},
      {"a kept @X19", "a@X19", "a@X19", "a@" + ctrl_a_1f + "X19", "a@" + x_1f + "X19", 0, 0, 1, 1},
      {"@X at the line's end", "a@X", "a@X", "a@X", "a@X", 0, 0, 0, 0},
      {"a bar before the next code", "a|", "a|", "a|", "a|", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading "." in 07 makes the change to 1F happen ahead of the text under test, so that
    // code can be told from one put inside the text.
    const std::vector<std::vector<Piece>> lines = {{{0x07, "."}, {0x1F, c.text}}};
    FormatWriter used;
    // Each call starts a new writer and overwrites used, so the counters must be checked before
    // the next call.
    EXPECT_EQ(Write(OutputFormat::kPipe, false, lines, &used), "." + pipe_1f + c.pipe + "\r\n");
    EXPECT_EQ(used.look_alikes_broken, static_cast<std::size_t>(c.pipe_broken));
    EXPECT_EQ(Write(OutputFormat::kCtrlA, false, lines, &used),
              ".\x01H\x01"
              "4" +
                  c.ctrl_a + "\r\n");
    EXPECT_EQ(used.look_alikes_escaped, static_cast<std::size_t>(c.ctrl_a_escaped));
    EXPECT_EQ(used.look_alikes_broken, static_cast<std::size_t>(c.ctrl_a_broken));
    EXPECT_EQ(Write(OutputFormat::kPcboard, false, lines, &used), "." + x_1f + c.pcboard + "\r\n");
    EXPECT_EQ(used.look_alikes_broken, static_cast<std::size_t>(c.pcboard_broken));
  }
}

}  // namespace
}  // namespace codewash

namespace codewash {
namespace {

// A macro missing from the format's table stays as text, as @USER@ does in both the pipe and
// Ctrl-A cases. PCBoard's line comes out the same with mapping on or off and counts nothing.
TEST(DialectWriter, MapWritesTheBoardsCodeForAMacroItsTableHolds) {
  const struct {
    OutputFormat format;
    std::string line, mapped;
    std::size_t count;
  } kCases[] = {
      {OutputFormat::kPipe, "On @BOARDNAME@, @USER@|", "On |BN, @USER@|", 1},
      {OutputFormat::kCtrlA, "@SYSDATE@ @SYSTIME@ @USER@",
       "\x01"
       "D \x01"
       "T @USER@",
       2},
      {OutputFormat::kPcboard, "@BOARDNAME@ @SYSDATE@", "@BOARDNAME@ @SYSDATE@", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    for (const bool map : {false, true}) {
      FormatWriter writer{c.format, false, map};
      AttributeRuns runs;
      // A file that starts in the plain attribute gets no colour code, so only the macros can make
      // the output differ from the line.
      AddRun(runs, 0, kPlainAttribute);
      std::string out;
      writer.AppendLine(c.line, runs, out);
      writer.AppendEnd(out, writer.shown);
      EXPECT_EQ(out, (map ? c.mapped : c.line) + "\r\n");
      EXPECT_EQ(writer.macros_mapped, map ? c.count : 0);
    }
  }
}

}  // namespace
}  // namespace codewash
