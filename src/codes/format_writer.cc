#include "codes/format_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "codes/dialect_table.h"
#include "platform/cp437.h"
#include "strings/byte_block.h"
#include "strings/text.h"

namespace codewash {
namespace {

// The PC's sixteen colours as the VGA palette draws them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// A long text is written in pieces of this many bytes, each at most six times as long
// written; the room a spilling line takes holds kSpillAt bytes and the most two pieces add.
constexpr std::size_t kPiece = 16 * 1024;
constexpr std::size_t kSpillRoom = FormatWriter::kSpillAt + 2 * 6 * kPiece;
// The PC numbers blue 1 and red 4, ANSI the other way round.
constexpr std::array<char, 8> kAnsiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The bytes that go over as they are: printable ASCII, without the ones HTML escapes when
// `escape`.
constexpr std::array<bool, 256> KeptBytes(bool escape) {
  std::array<bool, 256> kept{};
  for (int c = 0x20; c < 0x7F; ++c) kept[c] = true;
  if (escape) kept['&'] = kept['<'] = kept['>'] = kept['"'] = false;
  return kept;
}
constexpr std::array<bool, 256> kKeptInText = KeptBytes(false);
constexpr std::array<bool, 256> kKeptInHtml = KeptBytes(true);

// Appends bytes as Unicode, with entities for the bytes HTML escapes when `kEscape`.
template <bool kEscape>
void AppendText(std::string_view bytes, std::string& out) {
  const std::array<bool, 256>& kept = kEscape ? kKeptInHtml : kKeptInText;
  const std::size_t size = bytes.size();
  for (std::size_t k = 0; k < size;) {
    std::size_t run = k;  // printable ASCII goes over in runs, found sixteen bytes at a time
    for (; size - run >= kByteBlock; run += kByteBlock) {
      const ByteBlock block = LoadByteBlock(bytes.data() + run);
      // Bytes from 0x80 up are negative here, so below 0x20 too.
      ByteBlock stops = (block < 0x20) | (block == 0x7F);
      if constexpr (kEscape) {
        stops |= (block == '&') | (block == '<') | (block == '>') | (block == '"');
      }
      if (const unsigned mask = ByteBlockMask(stops); mask != 0) {
        run += static_cast<std::size_t>(std::countr_zero(mask));
        break;
      }
    }
    while (run < size && kept[static_cast<unsigned char>(bytes[run])]) ++run;
    out.append(bytes.data() + k, run - k);
    if (run == size) return;
    const unsigned char c = static_cast<unsigned char>(bytes[run]);
    if (c == '\t') {
      out.push_back('\t');
    } else if (kEscape && (c == '&' || c == '<' || c == '>' || c == '"')) {
      out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;");
    } else {
      out.append(Cp437ToUtf8(c));
    }
    k = run + 1;
  }
}

// A name as a page title: as it is when it is UTF-8 without control bytes, else read as
// CP437.
void AppendTitle(std::string_view name, std::string& out) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (control || !IsUtf8(name)) {
    AppendText<true>(name, out);
    return;
  }
  for (const char c : name) {
    if (c == '&' || c == '<' || c == '>' || c == '"') {
      AppendText<true>(std::string_view(&c, 1), out);
    } else {
      out.push_back(c);
    }
  }
}

int Foreground(Attribute a) { return a & 0x0F; }
int Background(Attribute a, bool ice) { return ice ? a >> 4 : (a >> 4) & 7; }
bool Blinks(Attribute a, bool ice) { return !ice && (a & 0x80) != 0; }

void AppendSgr(Attribute a, bool ice, std::string& out) {
  if (a == kPlainAttribute) {
    out.append("\x1b[0m");
    return;
  }
  out.append("\x1b[0;");
  if (Foreground(a) >= 8) out.append("1;");
  if (Blinks(a, ice)) out.append("5;");
  out.push_back('3');
  out.push_back(kAnsiDigit[Foreground(a) & 7]);
  const int background = Background(a, ice);
  out.append(background >= 8 ? ";10" : ";4");
  out.push_back(kAnsiDigit[background & 7]);
  out.push_back('m');
}

void AppendSpanStart(Attribute a, bool ice, bool inline_style, std::string& out) {
  const int background = Background(a, ice);
  if (inline_style) {
    out.append("<span style=\"color:").append(kPalette[Foreground(a)]);
    out.append(";background:").append(kPalette[background]);
    if (Blinks(a, ice)) out.append(";text-decoration:blink");
    out.append("\">");
    return;
  }
  out.append("<span class=\"f").push_back(kHexDigits[Foreground(a)]);
  out.append(" b").push_back(kHexDigits[background]);
  if (Blinks(a, ice)) out.append(" k");
  out.append("\">");
}

}  // namespace

void AppendCp437AsUtf8(std::string_view bytes, std::string& out) { AppendText<false>(bytes, out); }

std::size_t RowEnd(std::string_view line, std::size_t from, int columns) {
  if (columns <= 0) return line.size();
  // Without a tab, each byte is a column.
  const std::size_t most = std::min(line.size() - from, static_cast<std::size_t>(columns));
  if (most == 0 || std::memchr(line.data() + from, '\t', most) == nullptr) return from + most;
  int column = 0;
  std::size_t at = from;
  while (at < line.size() && column < columns) {
    column += line[at] == '\t' ? std::min(8 - column % 8, columns - column) : 1;
    ++at;
  }
  return at;
}

void FormatWriter::AppendStart(std::string_view title, std::string& out,
                               std::string_view author) const {
  if (format == OutputFormat::kHtml) {
    out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    AppendTitle(title, out);
    out.append("</title>\n");
    if (!author.empty()) {
      out.append("<meta name=\"author\" content=\"");
      AppendTitle(author, out);
      out.append("\">\n");
    }
    out.append(
        "<style>\n"
        "body{margin:0;background:#000}\n"
        "pre.codewash{margin:0;padding:1em;color:#aaaaaa;background:#000000;line-height:1.2;"
        "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,Menlo,monospace}\n");
    for (int c = 0; c < 16; ++c) {
      out.append(".f").push_back(kHexDigits[c]);
      out.append("{color:").append(kPalette[c]).append("}\n");
      out.append(".b").push_back(kHexDigits[c]);
      out.append("{background:").append(kPalette[c]).append("}\n");
    }
    out.append(
        ".k{animation:codewash-blink 1s step-end infinite}\n"
        "@keyframes codewash-blink{50%{color:transparent}}\n"
        "</style>\n</head>\n<body>\n");
  }
  // The line feed right after <pre> is no part of its text: HTML drops it.
  if (format == OutputFormat::kHtml) out.append("<pre class=\"codewash\">\n");
  if (format == OutputFormat::kHtmlFragment) {
    out.append(
        "<pre class=\"codewash\" style=\"color:#aaaaaa;background:#000000;"
        "font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,Menlo,monospace\">\n");
  }
}

void FormatWriter::AppendLine(std::string_view line, const AttributeRuns& runs, std::string& out,
                              const Spill* spill) {
  if (spill && out.capacity() < kSpillRoom) out.reserve(kSpillRoom);
  const int width = format == OutputFormat::kText ? 0 : columns;
  // Each row stands alone, as a line does; its colours go on from where the last one ended.
  std::size_t run = 0;
  for (std::size_t from = 0;;) {
    const std::size_t to = RowEnd(line, from, width);
    if (IsDialect(format)) {
      AppendDialectRow(line, from, to, runs, run, out, spill);
    } else {
      AppendRow(line, from, to, runs, run, out, spill);
    }
    if (to == line.size()) return;
    from = to;
  }
}

void FormatWriter::AppendRow(std::string_view line, std::size_t from, std::size_t to,
                             const AttributeRuns& runs, std::size_t& run, std::string& out,
                             const Spill* spill) const {
  // Appends a run of the line's text, handing the text on whenever it is full.
  auto append_text = [&](std::string_view text, bool escape) {
    do {
      const std::string_view piece = text.substr(0, kPiece);
      if (escape) {
        AppendText<true>(piece, out);
      } else {
        AppendText<false>(piece, out);
      }
      if (spill && out.size() >= kSpillAt) (*spill)(out);
      text.remove_prefix(piece.size());
    } while (!text.empty());
  };
  if (format == OutputFormat::kText || format == OutputFormat::kUtf8) {
    append_text(line.substr(from, to - from), false);
    out.push_back('\n');
    return;
  }
  const bool html = format != OutputFormat::kAnsi;
  Attribute shown = kPlainAttribute;
  // The runs before this row were written in the rows before it.
  while (run + 1 < runs.size() && (runs[run + 1] >> 8) <= from) ++run;
  if (format == OutputFormat::kPng) {
    if (picture == nullptr) return;
    std::vector<Attribute> attributes(to - from, kPlainAttribute);
    for (std::size_t k = run; k < runs.size() && (runs[k] >> 8) < to; ++k) {
      const std::size_t start = std::max<std::size_t>(runs[k] >> 8, from);
      const std::size_t end =
          std::min<std::size_t>(k + 1 < runs.size() ? runs[k + 1] >> 8 : line.size(), to);
      for (std::size_t at = start; at < end; ++at) {
        attributes[at - from] = static_cast<Attribute>(runs[k] & 0xFF);
      }
    }
    picture->AddRow(line.substr(from, to - from), attributes.data());
    return;
  }
  for (std::size_t k = run; k < runs.size(); ++k) {
    const Attribute a = static_cast<Attribute>(runs[k] & 0xFF);
    const std::size_t start = std::max<std::size_t>(runs[k] >> 8, from);
    const std::size_t end =
        std::min<std::size_t>(k + 1 < runs.size() ? runs[k + 1] >> 8 : line.size(), to);
    if (start >= to) break;
    if (end <= start) continue;
    if (html) {
      if (a != kPlainAttribute) AppendSpanStart(a, ice, format == OutputFormat::kHtmlFragment, out);
      append_text(line.substr(start, end - start), true);
      if (a != kPlainAttribute) out.append("</span>");
    } else {
      if (a != shown) AppendSgr(a, ice, out);
      shown = a;
      append_text(line.substr(start, end - start), false);
    }
  }
  // Every line stands alone, for less -R and grep.
  if (!html && shown != kPlainAttribute) out.append("\x1b[0m");
  out.push_back('\n');
}

void FormatWriter::AppendDialectRow(std::string_view line, std::size_t from, std::size_t to,
                                    const AttributeRuns& runs, std::size_t& run,
                                    std::string& out, const Spill* spill) {
  const DialectTable& table = DialectTableOf(format);
  // A line's end goes with the next line, so that the codes the file ends with stand on its
  // last line: after its line end, a board would read them as one line more.
  if (line_open) out.append("\r\n");
  line_open = true;
  // The last row takes the codes at the line's end too; a row before it leaves the runs that
  // start at its end to the next.
  const bool last_row = to == line.size();
  for (; run < runs.size(); ++run) {
    const Attribute a = static_cast<Attribute>(runs[run] & 0xFF);
    const std::size_t run_start = runs[run] >> 8;
    const std::size_t run_end = run + 1 < runs.size() ? runs[run + 1] >> 8 : line.size();
    if (run_start >= to && !last_row) break;
    if (a != shown) table.append_change(shown, a, out);
    shown = a;
    // The run ends where the row does or where the next run's code is written.
    const std::size_t start = std::max(run_start, from);
    const std::string_view text = line.substr(start, std::min(run_end, to) - start);
    // The text goes over in bulk up to the next byte that may start a code.
    const std::array<bool, 256>& trigger = map_macros ? table.triggers_mapped : table.triggers;
    std::size_t kept = 0;
    for (std::size_t at = 0;; ++at) {
      for (;;) {
        const std::size_t limit = std::min(text.size(), kept + kPiece);
        const char* const data = text.data();
        while (at < limit && !trigger[static_cast<unsigned char>(data[at])]) ++at;
        if (at < limit || at == text.size()) break;
        out.append(data + kept, at - kept);
        kept = at;
        if (spill && out.size() >= kSpillAt) (*spill)(out);
      }
      if (at >= text.size()) break;
      if (map_macros && text[at] == '@') {
        const std::string_view rest = text.substr(at);
        const auto mapping =
            std::find_if(table.macros.begin(), table.macros.end(),
                         [&](const MacroMapping& m) { return rest.starts_with(m.macro); });
        if (mapping != table.macros.end()) {
          out.append(text.data() + kept, at - kept);
          out.append(mapping->code);
          ++macros_mapped;
          at += mapping->macro.size() - 1;
          kept = at + 1;
          continue;
        }
      }
      const LookAlike look = table.find_look_alike(text, at);
      if (look == LookAlike::kNone) continue;
      out.append(text.data() + kept, at - kept);
      if (look == LookAlike::kEscaped) {
        out.append(table.escape(text[at]));
        ++look_alikes_escaped;
      } else {
        out.push_back(text[at]);
        table.append_whole(a, out);
        ++look_alikes_broken;
      }
      kept = at + 1;
      if (spill && out.size() >= kSpillAt) (*spill)(out);
    }
    out.append(text.data() + kept, text.size() - kept);
    if (spill && out.size() >= kSpillAt) (*spill)(out);
    if (run_end > to) break;  // the run goes on in the next row
  }
}

void FormatWriter::EndLastLine(std::string& out) {
  if (line_open) out.append("\r\n");
  line_open = false;
}

void FormatWriter::AppendEnd(std::string& out, Attribute last) {
  if (IsDialect(format)) {
    if (last != shown) DialectTableOf(format).append_change(shown, last, out);
    shown = last;
    if (line_open) out.append("\r\n");
    line_open = false;
  }
  if (format == OutputFormat::kPng && picture != nullptr && font != nullptr) {
    // Within PNG's limits libpng fails only when memory runs out, and so does the run.
    if (!picture->AppendPng(*font, columns, nine_dot, ice, out)) throw std::bad_alloc();
  }
  if (format == OutputFormat::kHtml) out.append("</pre>\n</body>\n</html>\n");
  if (format == OutputFormat::kHtmlFragment) out.append("</pre>\n");
}

}  // namespace codewash
