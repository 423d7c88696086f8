// Differential fuzz target for the coloured formats: a whole run on any file content and
// options, written as text and in each coloured format. The text of utf8, of ansi without its
// escapes and of html without its tags must be the text output with LF line ends and CP437
// as Unicode, and every run must end as the text run did. Byte 0 picks the options, the rest
// is the file. The comparison reads each format's text back as a text output, since a text
// output's CR LF can stand inside a line (after an LF) as well as end one. Wrapped at a
// width, each format's text must be its unwrapped text as a screen of that width shows it.
// Each board's dialect, read back by a reader from its published codes, must show the
// html-fragment's colours, both unwrapped or both at the same width. Each format (the
// dialects with their macros mapped too, png as a picture), and the report, must also come
// out the same when the input is read in chunks cut at its line ends, every chunk after the
// first read apart from an unknown colour and writer (the top two bits of byte 0 pick every
// first to fourth cut).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/chunk_cuts.h"
#include "support/dialect_reader.h"
#include "support/format_text.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

struct Output {
  int exit_code;
  std::string bytes;
};

Output RunWith(const std::string& content, const std::vector<std::string>& options,
               const std::string& words) {
  SimHost sim;
  sim.AddFile("IN.PCB", content);
  sim.environment = {"PATH=@X1F@USER@", "BOARD=Night @X4Eowl"};
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {"-o", "-", "in.pcb" + words});
  const int exit_code = sim.RunArguments(arguments);
  return {exit_code, sim.standard_output()};
}

// The lines before the first Ctrl-Z read whole and in chunks, in every format with a report.
void CompareChunkCuts(std::string_view content, std::uint8_t pick, const StripOptions& strip) {
  content = content.substr(0, content.find('\x1a'));
  const LineReadings readings{"12-21-1994", "13:05:00", {"PATH=@X1F@USER@", "BOARD=Night @X4Eowl"}};
  PortOptions port;
  port.all_codes = (pick & 4) != 0;
  port.lf_ends_line = (pick & 8) != 0;
  port.ice = (pick & 16) != 0;
  port.report = true;
  if (pick & 64) port.macros = MacroMode::kKeep;
  // Rows of a width the TABs do not divide, in every format that wraps.
  if (pick & 32) port.columns = 13;
  std::vector<std::size_t> cuts;
  const std::vector<std::size_t> all = LineCuts(content, port.lf_ends_line);
  for (std::size_t k = 0; k < all.size(); k += 1 + (pick >> 6)) cuts.push_back(all[k]);
  // A picture drawn in a font of one row a glyph, the byte itself.
  auto font = std::make_shared<PsfFont>();
  font->height = 1;
  for (int c = 0; c < 256; ++c) font->bits.push_back(static_cast<char>(c));
  const MacroMode picked = port.macros;
  for (const OutputFormat format :
       {OutputFormat::kText, OutputFormat::kUtf8, OutputFormat::kAnsi, OutputFormat::kHtml,
        OutputFormat::kHtmlFragment, OutputFormat::kPipe, OutputFormat::kCtrlA,
        OutputFormat::kPcboard, OutputFormat::kPng}) {
    port.format = format;
    port.font = format == OutputFormat::kPng ? font : nullptr;
    // A dialect also writes its own codes for the macros it maps.
    for (const MacroMode macros : {picked, MacroMode::kMap}) {
      if (macros == MacroMode::kMap && !IsDialect(format)) continue;
      port.macros = macros;
      const CutReading whole = ReadInChunks(port, strip, readings, content, {});
      const CutReading cut = ReadInChunks(port, strip, readings, content, cuts);
      if (!(cut == whole)) {
        std::fprintf(stderr, "format %d macros %d differs in %zu chunks\n[%s]\n[%s]\n[%s]\n[%s]\n",
                     static_cast<int>(format), static_cast<int>(macros), cuts.size() + 1,
                     cut.text.c_str(), whole.text.c_str(), cut.report.c_str(),
                     whole.report.c_str());
        std::abort();
      }
    }
  }
}

}  // namespace
}  // namespace codewash

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace codewash;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  constexpr const char* kWords[] = {"", ";RBLANK", ";UPCASE", ";LOCASE"};
  const std::string words = kWords[pick & 3];
  std::vector<std::string> options;
  if (pick & 4) options.push_back("--all-codes");
  if (pick & 8) options.push_back("--lf");
  if (pick & 16) options.push_back("--ice");
  const Output text = RunWith(content, options, words);
  const std::string expected = TextAsUnicode(text.bytes);
  const std::pair<const char*, OutputFormat> kFormats[] = {
      {"utf8", OutputFormat::kUtf8},
      {"ansi", OutputFormat::kAnsi},
      {(pick & 32) ? "html-fragment" : "html", OutputFormat::kHtml}};
  // The width of the wrapped run: the format's own, a narrow one, one TABs do not divide,
  // the screen's.
  constexpr int kWidths[] = {-1, 1, 13, 80};
  const int width = kWidths[pick >> 6];
  for (const auto& [name, format] : kFormats) {
    std::vector<std::string> with = options;
    with.push_back(std::string("--format=") + name);
    std::vector<std::string> wrapped = with;
    with.push_back("--columns=0");
    if (width >= 0) wrapped.push_back("--columns=" + std::to_string(width));
    const Output out = RunWith(content, with, words);
    const std::string got = TextOfFormat(format, out.bytes);
    const Output rows = RunWith(content, wrapped, words);
    const int columns = width >= 0 ? width : format == OutputFormat::kHtml ? 80 : 0;
    const std::string wrapped_text = TextOfFormat(format, rows.bytes);
    if (wrapped_text != WrapRows(got, columns) || rows.exit_code != out.exit_code) {
      std::fprintf(stderr, "%s at %d columns differs from its rows (exit %d, unwrapped %d)\n", name,
                   columns, rows.exit_code, out.exit_code);
      std::abort();
    }
    // Read back as a text output: a line's own LF before a CR LF keeps it one line there.
    if (UnicodeAsText(got) != text.bytes || out.exit_code != text.exit_code) {
      std::fprintf(stderr, "%s differs from the text (exit %d, text's %d)\n[%s]\n[%s]\n", name,
                   out.exit_code, text.exit_code, got.c_str(), expected.c_str());
      std::abort();
    }
  }
  // Each board's dialect, read back as the board reads it, shows the colours of the
  // html-fragment; with the macros kept when byte 0 says so.
  if (pick & 64) options.push_back("--macros=keep");
  // The fragment wraps at 80 unless told, a dialect never.
  options.push_back(width >= 0 ? "--columns=" + std::to_string(width) : "--columns=0");
  std::vector<std::string> html = options;
  html.push_back("--format=html-fragment");
  const Output fragment = RunWith(content, html, words);
  // A line's own LF and the CR after it stay in the line (NULs between them are dropped), so a
  // following LF makes a CR LF inside it, which no reader of the dialect, nor the board, can
  // tell from a line end: such files are compared in every other way.
  std::string without_nuls = content;
  std::erase(without_nuls, '\0');
  const bool ends_inside_a_line = without_nuls.find("\n\r\n") != std::string::npos;
  const std::pair<const char*, ReadCode> kDialects[] = {{"pipe", PipeReader()},
                                                        {"ctrl-a", CtrlAReader((pick & 128) != 0)},
                                                        {"pcboard", PcboardReader()}};
  for (const auto& [name, reader] : kDialects) {
    std::vector<std::string> with = options;
    with.push_back(std::string("--format=") + name);
    const Output out = RunWith(content, with, words);
    if (out.exit_code != fragment.exit_code) {
      std::fprintf(stderr, "%s ends with %d, html-fragment with %d\n", name, out.exit_code,
                   fragment.exit_code);
      std::abort();
    }
    if (out.exit_code != 0 || ends_inside_a_line) continue;
    const std::string shown = AsHtmlFragment(ReadBack(out.bytes, reader), (pick & 16) != 0);
    if (shown != fragment.bytes) {
      std::fprintf(stderr, "%s reads back otherwise\n[%s]\n[%s]\n", name, shown.c_str(),
                   fragment.bytes.c_str());
      std::abort();
    }
  }
  CompareChunkCuts(content, pick, {(pick & 3) == 1, (pick & 3) == 2, (pick & 3) == 3});
  return 0;
}
