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

// What a board shows: each line's bytes with their attributes.
struct Shown {
  std::string text;
  AttributeRuns runs;
};
using Screen = std::vector<Shown>;

// A board's reading of the code at `at`, if one stands there: how many bytes it takes, and
// what it makes of the attribute and of the text.
using ReadCode = std::function<std::size_t(std::string_view line, std::size_t at,
                                           Attribute& attribute, std::string& text)>;

// Reads a dialect file line by line, the attribute carried over line ends from grey at the
// start; what follows the last line end (the closing codes) shows nothing.
Screen ReadBack(std::string_view file, const ReadCode& read_code) {
  Screen screen;
  Attribute attribute = kPlainAttribute;
  for (std::size_t end; (end = file.find("\r\n")) != std::string_view::npos;
       file.remove_prefix(end + 2)) {
    const std::string_view line = file.substr(0, end);
    Shown shown;
    for (std::size_t at = 0; at < line.size();) {
      std::string text;
      const std::size_t taken = read_code(line, at, attribute, text);
      if (taken == 0) text = line.substr(at, 1);
      for (const char c : text) {
        AddRun(shown.runs, shown.text.size(), attribute);
        shown.text.push_back(c);
      }
      at += taken == 0 ? 1 : taken;
    }
    screen.push_back(std::move(shown));
  }
  return screen;
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Renegade-style pipe codes: "|" and two digits, 00-15 the foreground, 16-23 the background,
// 24-31 the background with the high bit. Anything else after a bar is text.
std::size_t ReadPipe(std::string_view line, std::size_t at, Attribute& a, std::string&) {
  if (line[at] != '|' || at + 2 >= line.size()) return 0;
  const int tens = Digit(line[at + 1]), ones = Digit(line[at + 2]);
  if (tens < 0 || ones < 0 || tens * 10 + ones > 31) return 0;
  const int code = tens * 10 + ones;
  if (code < 16) {
    a = static_cast<Attribute>((a & 0xF0) | code);
  } else {
    a = static_cast<Attribute>((a & 0x0F) | ((code - 16) % 8) << 4 | (code >= 24 ? 0x80 : 0));
  }
  return 3;
}

// Synchronet's Ctrl-A codes, case-insensitive: N normal; K R G Y B M C W the foreground
// colour; H high intensity; I blink; 0-7 the background (black, red, green, yellow, blue,
// magenta, cyan, white); A a Ctrl-A of the text. `clearing` reads a colour as a board that
// also clears the high bit it shares a nibble with would.
ReadCode CtrlAReader(bool clearing) {
  return [clearing](std::string_view line, std::size_t at, Attribute& a,
                    std::string& text) -> std::size_t {
    if (line[at] != '\x01' || at + 1 >= line.size()) return 0;
    constexpr std::string_view kLetters = "KBGCRMYW";  // by the PC's colour numbers
    constexpr std::string_view kDigits = "04261537";
    const char operand = static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1])));
    if (operand == 'A') {
      text = "\x01";
    } else if (operand == 'N') {
      a = kPlainAttribute;
    } else if (operand == 'H') {
      a |= 0x08;
    } else if (operand == 'I') {
      a |= 0x80;
    } else if (const std::size_t colour = kLetters.find(operand); colour != kLetters.npos) {
      a = static_cast<Attribute>((a & (clearing ? 0xF0 : 0xF8)) | colour);
    } else if (const std::size_t back = kDigits.find(operand); back != kDigits.npos) {
      a = static_cast<Attribute>((a & (clearing ? 0x0F : 0x8F)) | back << 4);
    }
    return 2;
  };
}

// PCBoard's "@X" and two hexadecimal digits, background then foreground.
std::size_t ReadPcboard(std::string_view line, std::size_t at, Attribute& a, std::string&) {
  if (line.substr(at, 2) != "@X" || at + 3 >= line.size()) return 0;
  const int back = HexDigit(line[at + 2]), fore = HexDigit(line[at + 3]);
  if (back < 0 || fore < 0) return 0;
  a = static_cast<Attribute>(back << 4 | fore);
  return 4;
}

std::string AsHtmlFragment(const Screen& screen, bool ice) {
  FormatWriter writer{OutputFormat::kHtmlFragment, ice};
  std::string out;
  writer.AppendStart("", out);
  for (const Shown& shown : screen) writer.AppendLine(shown.text, shown.runs, out);
  writer.AppendEnd(out);
  return out;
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
      {"pipe", ReadPipe},
      {"ctrl-a", CtrlAReader(false)},
      {"ctrl-a", CtrlAReader(true)},
      {"pcboard", ReadPcboard},
  };
  const std::vector<std::string> inputs = Inputs();
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--macros=sample"},
                                                    {"--macros=keep"},
                                                    {"--macros=sample", "--all-codes"},
                                                    {"--macros=keep", "--all-codes"},
                                                    {"--macros=keep", "--ice"}}) {
      SCOPED_TRACE(testing::Message() << "input " << k << " " << testing::PrintToString(options));
      const bool ice = options.back() == "--ice";
      std::vector<std::string> html = options;
      html.push_back("--format=html-fragment");
      const std::string original = RunOn(inputs[k], html);
      for (const auto& dialect : kDialects) {
        std::vector<std::string> with = options;
        with.push_back(std::string("--format=") + dialect.format);
        EXPECT_EQ(AsHtmlFragment(ReadBack(RunOn(inputs[k], with), dialect.read), ice), original)
            << dialect.format;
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
