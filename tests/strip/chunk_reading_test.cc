// The second reading of chunks read apart, from an unknown colour, and settled in order: the
// same bytes and counts as one reading of the whole input, wherever the chunks are cut.
#include "strip/chunk_reading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "strings/png_image.h"
#include "support/chunk_cuts.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Lines whose colour comes from before them: none set yet, the saved colour brought back,
// dropped lines that set it, and values and fills in the colour in force.
constexpr std::string_view kColourEdges =
    "no colour yet\r\n"
    "@X1Fblue\r\n"
    "still blue, @USER@ on @SYSDATE@\r\n"
    "@X00saved@X4E then red\r\n"
    "red & <red>\r\n"
    "@X1Dmagenta on blue, written before the saved colour comes back\r\n"
    "@XFFthe saved blue again\r\n"
    "@X2F\r\n"
    "                               | Uploaded by: Rowan Hale@X3E\r\n"
    "text before @XFF and after\r\n"
    "@XFF@X00@XFFx\r\n"
    "\tTAB and @X9F @X19 codes a table may not list\r\n"
    "@X70DELETE LINE\r\n"
    "\r\n"
    "PKZ204G.EXE    202574 07-15-93@X0E\r\n"
    "@X07";

std::vector<std::string> Inputs() {
  std::string examples;
  for (const char* name : {"WELCOME.PCB", "FILES.PCB", "BULLETIN.PCB"}) {
    examples += BeforeEndOfFile(ExampleText(name));
  }
  return {std::string(kColourEdges), examples};
}

// A font whose glyphs' rows are the byte they draw and its row, so that every cell shows in
// the picture.
std::shared_ptr<const PsfFont> Font() {
  auto font = std::make_shared<PsfFont>();
  font->height = 2;
  for (int c = 0; c < 256; ++c) font->bits.append({static_cast<char>(c), static_cast<char>(~c)});
  return font;
}

PortOptions Port(OutputFormat format, bool all_codes, MacroMode macros = MacroMode::kSample) {
  PortOptions port;
  port.format = format;
  port.all_codes = all_codes;
  port.report = true;
  port.macros = macros;
  if (format == OutputFormat::kPng) port.font = Font();
  return port;
}

TEST(ChunkReading, ChunksCutAtEveryLineGiveTheWholeReading) {
  const LineReadings readings{"12-21-1994", "13:05:00", {"PATH=@X1F@USER@"}};
  const OutputFormat formats[] = {
      OutputFormat::kText,  OutputFormat::kUtf8,         OutputFormat::kAnsi,
      OutputFormat::kHtml,  OutputFormat::kHtmlFragment, OutputFormat::kPipe,
      OutputFormat::kCtrlA, OutputFormat::kPcboard,      OutputFormat::kPng};
  const StripOptions options[] = {
      {}, {true, false, false}, {false, true, false}, {true, false, true}};
  for (const std::string& input : Inputs()) {
    const std::vector<std::size_t> cuts = LineCuts(input, false);
    ASSERT_GT(cuts.size(), 10u);
    for (const OutputFormat format : formats) {
      if (format == OutputFormat::kPng && !CanWritePng()) continue;
      for (const int way : {0, 1, 2, 3, 4}) {
        // --all-codes, the macros kept as written, a dialect's own codes for them, and rows
        // of a width the TABs do not divide.
        const bool all_codes = way == 1;
        const MacroMode macros = way == 2   ? MacroMode::kKeep
                                 : way == 3 ? MacroMode::kMap
                                            : MacroMode::kSample;
        if (macros == MacroMode::kMap && !IsDialect(format)) continue;
        for (const StripOptions& strip : options) {
          PortOptions port = Port(format, all_codes, macros);
          if (way == 4) port.columns = 13;
          SCOPED_TRACE(testing::Message() << static_cast<int>(format) << " way " << way << " words "
                                          << strip.rblank << strip.upcase << strip.locase);
          const CutReading whole = ReadInChunks(port, strip, readings, input, {});
          ASSERT_FALSE(whole.failed);
          ASSERT_FALSE(whole.text.empty());
          // A chunk for every line, and two chunks cut at each line.
          EXPECT_EQ(ReadInChunks(port, strip, readings, input, cuts), whole);
          for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(ReadInChunks(port, strip, readings, input, {cut}), whole);
          }
        }
      }
    }
  }
}

TEST(ChunkReading, OnlyTheLinesInTheColourFromBeforeTheChunkWait) {
  const PortOptions port = Port(OutputFormat::kAnsi, false);
  SecondReading reading(port, {});
  LineReadings readings;
  LineContext context;
  context.readings = &readings;
  ChunkResult result;
  FormattedChunk chunk;
  reading.colours = ColourState::Unknown();
  StripChunkReading(context, {}, "a\r\nb@X1Fc\r\nd\r\n@XFFe\r\n@X4E@X00f@XFF\r\ng\r\n", reading,
                    result, chunk);
  // "a", "b" before the first code and "e" in the saved colour; "f" saved a known one.
  ASSERT_EQ(chunk.pending.size(), 3u);
  EXPECT_EQ(chunk.lines, "aab@X1Fcbc@XFFee");
  EXPECT_TRUE(chunk.end.known());
  // Settled from blue on red saving white, then as the next chunk would begin.
  reading.colours = {0x41, 0x0F};
  std::string text;
  SettleChunk(reading, chunk, [&](std::string_view piece) { text.append(piece); });
  EXPECT_EQ(text,
            "\x1b[0;34;41ma\x1b[0m\n\x1b[0;34;41mb\x1b[0;1;37;44mc\x1b[0m\n"
            "\x1b[0;1;37;44md\x1b[0m\n\x1b[0;1;37;40me\x1b[0m\n"
            "\x1b[0;1;33;41mf\x1b[0m\n\x1b[0;1;33;41mg\x1b[0m\n");
  EXPECT_TRUE(reading.colours.known());
  EXPECT_EQ(reading.colours.current, 0x4E);
  EXPECT_EQ(reading.colours.saved, 0x4E);
  // A chunk that leaves the saved colour unknown takes it from before the chunk.
  reading.colours = ColourState::Unknown();
  StripChunkReading(context, {}, "@X1Fa\r\n", reading, result, chunk);
  EXPECT_TRUE(chunk.pending.empty());
  reading.colours = {0x41, 0x0F};
  SettleChunk(reading, chunk, [](std::string_view) {});
  EXPECT_EQ(reading.colours.current, 0x1F);
  EXPECT_EQ(reading.colours.saved, 0x0F);
  EXPECT_TRUE(reading.colours.known());
}

}  // namespace
}  // namespace codewash
