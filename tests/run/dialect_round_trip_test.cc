// The boards' dialects read back as each board reads them: a reader per dialect, written from
// the board's published table of codes, gives every byte the colour that the coloured output
// of the original shows. And --macros=keep changes nothing but the macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "codes/code_table.h"
#include "codes/colour_reading.h"
#include "codes/format_writer.h"
#include "support/dialect_reader.h"
#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

std::string RunOn(const std::string& input, std::vector<std::string> options) {
  SimHost sim;
  sim.AddFile("IN.PCB", input);
  options.insert(options.end(), {"-o", "-", "in.pcb"});
  EXPECT_EQ(sim.RunArguments(options), 0);
  return sim.standard_output();
}

// Made-up files: all 256 @X codes, and text that looks like codes of every dialect.
std::vector<std::string> MadeUpFiles() {
  std::string every_code;
  constexpr std::string_view kHex = "0123456789ABCDEF";
  for (int a = 0; a < 256; ++a) {
    every_code += "@X";
    every_code += kHex[a >> 4];
    every_code += kHex[a & 15];
    every_code += static_cast<char>('a' + a % 26);
    if (a % 16 == 15) every_code += "\r\n";
  }
  return {
      every_code,
      "@X1Fcolour\r\nx |07 short\r\nx |UH |BN\r\nx || y |\r\nx |$C20\r\n@X4Ea \x01 b\x01\r\n"
      "kept @X19 and @x1f and @X\r\n@X8Cblink @USER@ at @SYSDATE@@X07\r\n",
      "@X0Fhi @BOARDNAME@ @X1E\r\n\x03"
      "5 wwiv\r\n@X70 |15 |31 x|\r\n@X07|@X1F07\r\n",
  };
}

std::vector<std::string> Inputs() {
  std::vector<std::string> inputs;
  for (const char* name : {"WELCOME.PCB", "BULLETIN.PCB", "FILES.PCB"}) {
    inputs.push_back(ExampleText(name));
  }
  for (const auto& path : CorpusFiles()) inputs.push_back(ReadFileBytes(path));
  for (std::string& file : MadeUpFiles()) inputs.push_back(std::move(file));
  return inputs;
}

TEST(DialectRoundTrip, EachBoardReadsTheColoursOfTheOriginal) {
  const struct {
    const char* format;
    ReadCode read;
  } kDialects[] = {
      {"pipe", PipeReader()},
      {"ctrl-a", CtrlAReader(false)},
      {"ctrl-a", CtrlAReader(true)},
      {"pcboard", PcboardReader()},
  };
  const std::vector<std::string> inputs = Inputs();
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--macros=sample"},
                                                    {"--macros=keep"},
                                                    {"--macros=sample", "--all-codes"},
                                                    {"--macros=keep", "--all-codes"},
                                                    {"--macros=keep", "--ice"}}) {
      const bool ice = options.back() == "--ice";
      // A dialect keeps its lines as the page does with --columns=0, and wraps where it does
      // when told: each row a line of its own, the colour going on in it.
      for (const char* columns : {"", "--columns=13"}) {
        SCOPED_TRACE(testing::Message() << "input " << k << " " << testing::PrintToString(options)
                                        << " " << columns);
        std::vector<std::string> html = options;
        html.push_back(*columns != '\0' ? columns : "--columns=0");
        html.push_back("--format=html-fragment");
        const std::string original = RunOn(inputs[k], html);
        for (const auto& dialect : kDialects) {
          std::vector<std::string> with = options;
          if (*columns != '\0') with.push_back(columns);
          with.push_back(std::string("--format=") + dialect.format);
          EXPECT_EQ(AsHtmlFragment(ReadBack(RunOn(inputs[k], with), dialect.read), ice),
                    original)
              << dialect.format;
        }
      }
    }
  }
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
       text.remove_prefix(end + 1)) {
    lines.emplace_back(text.substr(0, end));
  }
  lines.emplace_back(text);
  return lines;
}

// Every filled macro of the sample table put back by its value: the keep text holds nothing
// else that differs. Lines whose macros are all fixed samples (no clock, environment, position
// or width) are compared.
TEST(DialectRoundTrip, KeepChangesOnlyTheMacros) {
  const CodeTable& table = FixedCodeTable();
  const std::vector<std::string> inputs = Inputs();
  std::size_t compared = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const char* format : {"text", "utf8", "ansi", "html", "pipe", "ctrl-a", "pcboard"}) {
      SCOPED_TRACE(testing::Message() << "input " << k << " " << format);
      const std::string option = std::string("--format=") + format;
      const std::string sample = RunOn(inputs[k], {option});
      std::string kept = RunOn(inputs[k], {"--macros=keep", option});
      for (int index = CodeTable::kFirst; index <= CodeTable::kLast; ++index) {
        const CodeEntry& entry = table[index];
        if (entry.rule != CodeRule::kSample) continue;
        for (std::size_t at; (at = kept.find(entry.compare.view())) != std::string::npos;) {
          kept.replace(at, entry.compare.view().size(), entry.sample);
        }
      }
      const std::vector<std::string> sample_lines = Lines(sample), kept_lines = Lines(kept);
      ASSERT_EQ(kept_lines.size(), sample_lines.size());
      for (std::size_t n = 0; n < kept_lines.size(); ++n) {
        // A clock, environment or position code kept shows as an "@" the sample lacks.
        if (std::count(kept_lines[n].begin(), kept_lines[n].end(), '@') !=
            std::count(sample_lines[n].begin(), sample_lines[n].end(), '@')) {
          continue;
        }
        EXPECT_EQ(kept_lines[n], sample_lines[n]) << "line " << n;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, inputs.size());
}

// A failing line leaves the lines before it whole, each with its line end.
TEST(DialectRoundTrip, AFailingLineLeavesTheLinesBeforeItEnded) {
  SimHost sim;
  sim.AddFile("IN.PCB", "@X1Fkept\r\nA@DELAY:1\r\nnever\r\n");
  EXPECT_EQ(sim.RunArguments({"--format=pcboard", "-o", "-", "in.pcb"}), 5);
  EXPECT_EQ(sim.standard_output(), "@X1Fkept\r\n");
}

// A clean PCBoard file of the same screen: read again with the sample values, it gives the
// original's text and colours.
TEST(DialectRoundTrip, KeptPcboardReadAgainGivesTheOriginal) {
  const std::vector<std::string> inputs = Inputs();
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "input " << k);
    const std::string clean = RunOn(inputs[k], {"--macros=keep", "--format=pcboard"});
    for (const char* format : {"--format=text", "--format=html-fragment"}) {
      EXPECT_EQ(RunOn(clean, {format}), RunOn(inputs[k], {format})) << format;
    }
  }
}

}  // namespace
}  // namespace codewash
