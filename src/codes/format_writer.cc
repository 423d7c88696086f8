#include "codes/format_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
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

// How each byte is written: printable ASCII as it is (but for the bytes HTML escapes, as
// their entities, when `escape`), TAB as TAB, every other byte as the UTF-8 of its PC glyph.
// No byte takes more than six, and each entry can be copied whole.
struct Glyph {
  char bytes[8];
  std::uint8_t size;
};
constexpr std::size_t kLongestGlyph = 6;
using Glyphs = std::array<Glyph, 256>;

Glyphs GlyphsOf(bool escape) {
  Glyphs glyphs{};
  for (int c = 0; c < 256; ++c) {
    std::string_view text = Cp437ToUtf8(static_cast<std::uint8_t>(c));
    if (c == '\t') text = "\t";
    if (escape && c == '&') text = "&amp;";
    if (escape && c == '<') text = "&lt;";
    if (escape && c == '>') text = "&gt;";
    if (escape && c == '"') text = "&quot;";
    std::memcpy(glyphs[c].bytes, text.data(), text.size());
    glyphs[c].size = static_cast<std::uint8_t>(text.size());
  }
  return glyphs;
}

// The bytes of a block that are not printable ASCII, or that HTML escapes when `kEscape`.
template <bool kEscape>
unsigned StopsIn(ByteBlock block) {
  // Bytes from 0x80 up are negative here, so below 0x20 too.
  ByteBlock stops = (block < 0x20) | (block == 0x7F);
  if constexpr (kEscape) {
    // '"' and '&' differ in one bit, as '<' and '>' do.
    stops |= ((block | 4) == '&') | ((block | 2) == '>');
  }
  return ByteBlockMask(stops);
}

// The room WriteText may use for `size` bytes: it stores whole blocks and whole glyphs.
constexpr std::size_t TextRoom(std::size_t size) { return kLongestGlyph * size + kByteBlock; }

// Copies `size` bytes, fewer than a block, to `to`, a few at a time.
void CopyShort(const char* from, int size, char* to) {
  if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// Writes bytes as Unicode at `to`, with entities for the bytes HTML escapes when `kEscape`,
// and returns the end of what it wrote; with `kTabEnds`, nullptr at the first TAB instead.
// Printable ASCII goes over sixteen bytes at a time, stored before it is known how many of
// them stay; the other bytes from a table.
template <bool kEscape, bool kTabEnds = false>
char* WriteText(std::string_view bytes, char* to) {
  static const Glyphs glyphs = GlyphsOf(kEscape);
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  // False at a TAB that ends the writing.
  auto write_glyph = [&] {
    const auto c = static_cast<unsigned char>(*from++);
    if (kTabEnds && c == '\t') return false;
    std::memcpy(to, glyphs[c].bytes, sizeof glyphs[c].bytes);
    to += glyphs[c].size;
    return true;
  };
  while (end - from >= static_cast<std::ptrdiff_t>(kByteBlock)) {
    const ByteBlock block = LoadByteBlock(from);
    std::memcpy(to, &block, kByteBlock);
    const unsigned stops = StopsIn<kEscape>(block);
    if (stops == 0) {
      from += kByteBlock, to += kByteBlock;
      continue;
    }
    const int kept = std::countr_zero(stops);
    from += kept, to += kept;
    // Bytes from the table often stand side by side, as a box's lines do.
    for (unsigned next = stops >> kept;; next >>= 1) {
      if (!write_glyph()) return nullptr;
      if ((next & 2) == 0) break;
    }
  }
  if (from == end) return to;
  if (bytes.size() < kByteBlock) {
    // A short text, a byte at a time.
    while (from < end) {
      if (!write_glyph()) return nullptr;
    }
    return to;
  }
  // The last bytes, fewer than a block, from the block that ends with them.
  const auto done = static_cast<int>(kByteBlock - static_cast<std::size_t>(end - from));
  unsigned stops = StopsIn<kEscape>(LoadByteBlock(end - kByteBlock)) >> done;
  for (;;) {
    const int kept = stops == 0 ? static_cast<int>(end - from) : std::countr_zero(stops);
    CopyShort(from, kept, to);
    from += kept, to += kept;
    if (stops == 0) return to;
    if (!write_glyph()) return nullptr;
    stops >>= kept + 1;
  }
}

#if defined(__wasm__)
// A module is downloaded: its rows go piece by piece, its text a run at a time and its tabs
// are looked for with memchr, which together take a third of the code that writing a row at
// once, a glyph table and a search sixteen bytes at a time take.
constexpr bool kRowsAtOnce = false;

// Appends bytes as WriteText writes them.
template <bool kEscape>
void AppendText(std::string_view bytes, std::string& out) {
  const std::size_t size = bytes.size();
  for (std::size_t k = 0; k < size;) {
    std::size_t run = k;
    for (; run < size; ++run) {
      const auto c = static_cast<unsigned char>(bytes[run]);
      if (c < 0x20 || c == 0x7F || c >= 0x80) break;
      if (kEscape && (c == '&' || c == '<' || c == '>' || c == '"')) break;
    }
    out.append(bytes.data() + k, run - k);
    if (run == size) return;
    const auto c = static_cast<unsigned char>(bytes[run]);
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
#else
constexpr bool kRowsAtOnce = true;

// Appends bytes as WriteText writes them. The room it takes is in the cache line by line,
// where the next text goes.
template <bool kEscape>
void AppendText(std::string_view bytes, std::string& out) {
  const std::size_t size = out.size();
  out.resize(size + TextRoom(bytes.size()));
  out.resize(static_cast<std::size_t>(WriteText<kEscape>(bytes, out.data() + size) - out.data()));
}
#endif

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
// The top bit is either brightness or blink, never both. For 0x9F the background is 9 with `ice`;
// without it the background is 1 and the text blinks.
int Background(Attribute a, bool ice) { return ice ? a >> 4 : (a >> 4) & 7; }
bool Blinks(Attribute a, bool ice) { return !ice && (a & 0x80) != 0; }

// Each sequence starts with a reset, since bold or blink from the run before would otherwise stay
// on. Without `ice`, 0x9E becomes 0;1;5;33;44: bright, blinking, yellow on blue. With it, the
// background is 9 and the result is 0;1;33;104.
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
  // These names must match the classes AppendStart defines: 0x1E gives fE and b1, and k is the
  // blink.
  out.append("<span class=\"f").push_back(kHexDigits[Foreground(a)]);
  out.append(" b").push_back(kHexDigits[background]);
  if (Blinks(a, ice)) out.append(" k");
  out.append("\">");
}

// The escape or tag that starts each attribute's text, made once for every attribute by the
// procedures above, so that a row copies it whole; the longest, a span styled inline that
// blinks, takes 69 bytes.
struct Markup {
  char bytes[80];
  std::uint8_t size;
};
constexpr std::size_t kMarkupRoom = sizeof Markup::bytes;
using MarkupTable = std::array<Markup, 256>;

MarkupTable MarkupOf(void (*append)(Attribute, bool, bool, std::string&), bool ice,
                     bool inline_style) {
  MarkupTable table{};
  std::string text;
  for (int a = 0; a < 256; ++a) {
    text.clear();
    append(static_cast<Attribute>(a), ice, inline_style, text);
    std::memcpy(table[a].bytes, text.data(), text.size());
    table[a].size = static_cast<std::uint8_t>(text.size());
  }
  return table;
}

// The markup tables of ansi, html and html-fragment, each plain and ice.
using MarkupTables = std::array<MarkupTable, 6>;

std::unique_ptr<const MarkupTables> MakeMarkupTables() {
  auto sgr = [](Attribute a, bool ice, bool, std::string& out) { AppendSgr(a, ice, out); };
  auto tables = std::make_unique<MarkupTables>();
  for (int k = 0; k < 6; ++k) {
    const bool ice = (k & 1) != 0;
    (*tables)[k] = k < 2 ? MarkupOf(sgr, ice, false) : MarkupOf(AppendSpanStart, ice, k >= 4);
  }
  return tables;
}

// The markup table of a format, by whether it is ice and, for html, styled inline.
const MarkupTable& MarkupFor(OutputFormat format, bool ice) {
  static const std::unique_ptr<const MarkupTables> tables = MakeMarkupTables();
  const int kind = format == OutputFormat::kAnsi ? 0 : format == OutputFormat::kHtml ? 2 : 4;
  return (*tables)[kind + (ice ? 1 : 0)];
}

char* WriteMarkup(const Markup& markup, char* to) {
  std::memcpy(to, markup.bytes, kMarkupRoom);
  return to + markup.size;
}

#if !defined(__wasm__)
// Copies `size` bytes to `to`, sixteen at a time, and returns their end; it may store up to
// a block more than it copies.
char* CopyText(const char* from, std::size_t size, char* to) {
  if (size < kByteBlock) {
    CopyShort(from, static_cast<int>(size), to);
    return to + size;
  }
  for (std::size_t at = 0; at + kByteBlock <= size; at += kByteBlock) {
    std::memcpy(to + at, from + at, kByteBlock);
  }
  std::memcpy(to + size - kByteBlock, from + size - kByteBlock, kByteBlock);
  return to + size;
}

#endif

char* WriteBytes(std::string_view bytes, char* to) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

// Room of at least `size` bytes for a row as it is written, the thread's own, so that it is
// neither cleared nor taken again for every row.
char* RowRoom(std::size_t size) {
  thread_local std::unique_ptr<char[]> room;
  thread_local std::size_t room_size = 0;
  if (room_size < size) {
    room = std::make_unique_for_overwrite<char[]>(size);
    room_size = size;
  }
  return room.get();
}

// True when `text` holds a TAB, looked for sixteen bytes at a time.
bool HoldsTab(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (!kRowsAtOnce) return std::memchr(data, '\t', size) != nullptr;
  if (size < kByteBlock) return std::find(text.begin(), text.end(), '\t') != text.end();
  std::size_t at = 0;
  for (; size - at >= kByteBlock; at += kByteBlock) {
    if (ByteBlockMask(LoadByteBlock(data + at) == '\t') != 0) return true;
  }
  // The last bytes, with the block that ends with them.
  return at != size && ByteBlockMask(LoadByteBlock(data + size - kByteBlock) == '\t') != 0;
}

// A row at most this long, with at most this many runs, is written in one step into room
// taken once; a longer one piece by piece.
constexpr std::size_t kRowAtOnce = kPiece;
constexpr std::size_t kRunsAtOnce = 64;
#if !defined(__wasm__)
// A dialect's row is written through room of this many bytes; a stretch of text longer than
// kDialectCopy goes straight to the output.
constexpr std::size_t kDialectRoom = 4 * kPiece;
constexpr std::size_t kDialectCopy = kPiece;
#endif

}  // namespace

void AppendCp437AsUtf8(std::string_view bytes, std::string& out) { AppendText<false>(bytes, out); }

std::size_t RowEnd(std::string_view line, std::size_t from, int columns) {
  if (columns <= 0) return line.size();
  // Without a tab, each byte is a column.
  const std::size_t most = std::min(line.size() - from, static_cast<std::size_t>(columns));
  if (most == 0 || !HoldsTab(line.substr(from, most))) return from + most;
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
  // Most lines are one short row, unless a tab takes them past the width.
  if (kRowsAtOnce && !IsDialect(format) && format != OutputFormat::kPng &&
      line.size() <= kRowAtOnce && runs.size() <= kRunsAtOnce &&
      (width <= 0 || line.size() <= static_cast<std::size_t>(width)) &&
      AppendRowAtOnce(line, 0, line.size(), runs, 0, runs.size(), width > 0, out)) {
    if (spill && out.size() >= kSpillAt) (*spill)(out);
    return;
  }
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
  const bool plain_text = format == OutputFormat::kText || format == OutputFormat::kUtf8;
  if (plain_text && (!kRowsAtOnce || to - from > kRowAtOnce)) {
    append_text(line.substr(from, to - from), false);
    out.push_back('\n');
    return;
  }
  const bool html = format != OutputFormat::kAnsi;
  Attribute shown = kPlainAttribute;
  // The runs before this row were written in the rows before it.
  while (run + 1 < runs.size() && (runs[run + 1] >> 8) <= from) ++run;
  if (kRowsAtOnce && format != OutputFormat::kPng && to - from <= kRowAtOnce) {
    std::size_t last = run;  // one past the row's last run
    while (last < runs.size() && last - run <= kRunsAtOnce && (runs[last] >> 8) < to) ++last;
    if (last - run <= kRunsAtOnce) {
      AppendRowAtOnce(line, from, to, runs, run, last, false, out);
      if (spill && out.size() >= kSpillAt) (*spill)(out);
      return;
    }
  }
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

bool FormatWriter::AppendRowAtOnce(std::string_view line, std::size_t from, std::size_t to,
                                   const AttributeRuns& runs, std::size_t run, std::size_t last,
                                   bool tab_ends, std::string& out) const {
  return tab_ends ? AppendRowAtOnce<true>(line, from, to, runs, run, last, out)
                  : AppendRowAtOnce<false>(line, from, to, runs, run, last, out);
}

template <bool kTabEnds>
bool FormatWriter::AppendRowAtOnce(std::string_view line, std::size_t from, std::size_t to,
                                   const AttributeRuns& runs, std::size_t run, std::size_t last,
                                   std::string& out) const {
  // Each run takes at most its markup's room and its end; the last one of them the row's.
  char* const start = RowRoom(TextRoom(to - from) + (last - run + 1) * (kMarkupRoom + kByteBlock));
  char* at = start;
  if (format == OutputFormat::kText || format == OutputFormat::kUtf8) {
    at = WriteText<false, kTabEnds>(line.substr(from, to - from), at);
    if (at == nullptr) return false;
  } else {
    const bool html = format != OutputFormat::kAnsi;
    // Text in the plain attribute, most of it, takes no markup.
    const MarkupTable* markup = nullptr;
    auto write_markup = [&](Attribute a) {
      if (markup == nullptr) markup = &MarkupFor(format, ice);
      at = WriteMarkup((*markup)[a], at);
    };
    Attribute shown = kPlainAttribute;
    for (std::size_t k = run; k < last; ++k) {
      const Attribute a = static_cast<Attribute>(runs[k] & 0xFF);
      const std::size_t begin = std::max<std::size_t>(runs[k] >> 8, from);
      const std::size_t end =
          std::min<std::size_t>(k + 1 < runs.size() ? runs[k + 1] >> 8 : line.size(), to);
      if (end <= begin) continue;
      const std::string_view text = line.substr(begin, end - begin);
      if (html) {
        if (a != kPlainAttribute) write_markup(a);
        at = WriteText<true, kTabEnds>(text, at);
        if (at == nullptr) return false;
        if (a != kPlainAttribute) at = WriteBytes("</span>", at);
      } else {
        if (a != shown) write_markup(a);
        shown = a;
        at = WriteText<false, kTabEnds>(text, at);
        if (at == nullptr) return false;
      }
    }
    // Every line stands alone, for less -R and grep.
    if (!html && shown != kPlainAttribute) at = WriteBytes("\x1b[0m", at);
  }
  *at++ = '\n';
  out.append(start, static_cast<std::size_t>(at - start));
  return true;
}

#if defined(__wasm__)
// A module is downloaded: a row goes a byte at a time, straight to the output.
void FormatWriter::AppendDialectRow(std::string_view line, std::size_t from, std::size_t to,
                                    const AttributeRuns& runs, std::size_t& run, std::string& out,
                                    const Spill* spill) {
  const DialectTable& table = DialectTableOf(format);
  char codes[1 + kLongestDialectCode];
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
    if (a != shown) out.append(codes, table.write_change(shown, a, codes) - codes);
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
      if (const MacroMapping* mapping = map_macros ? MappedMacroAt(table, text, at) : nullptr) {
        out.append(text.data() + kept, at - kept);
        out.append(mapping->code);
        ++macros_mapped;
        at += mapping->macro.size() - 1;
        kept = at + 1;
        continue;
      }
      const LookAlike look = table.find_look_alike(text, at);
      if (look == LookAlike::kNone) continue;
      out.append(text.data() + kept, at - kept);
      if (look == LookAlike::kEscaped) {
        out.append(table.escape(text[at]));
        ++look_alikes_escaped;
      } else {
        codes[0] = text[at];
        out.append(codes, table.write_whole(a, codes + 1) - codes);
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
#else
void FormatWriter::AppendDialectRow(std::string_view line, std::size_t from, std::size_t to,
                                    const AttributeRuns& runs, std::size_t& run, std::string& out,
                                    const Spill* spill) {
  const DialectTable& table = DialectTableOf(format);
  const std::array<bool, 256>& trigger = map_macros ? table.triggers_mapped : table.triggers;
  const std::array<char, 4>& four = map_macros ? table.trigger_bytes_mapped : table.trigger_bytes;
  // The row is written into room taken once and goes to `out` whole, or whenever the room
  // is full; a long stretch of plain text goes to `out` straight.
  char* const room = RowRoom(kDialectRoom);
  char* const room_end = room + kDialectRoom;
  char* at_out = room;
  auto hand_on = [&] {
    out.append(room, static_cast<std::size_t>(at_out - room));
    at_out = room;
    if (spill && out.size() >= kSpillAt) (*spill)(out);
  };
  auto make_room = [&](std::size_t size) {
    if (static_cast<std::size_t>(room_end - at_out) < size) hand_on();
  };
  // Inlined: most stretches are short, and a call for each costs more than their copy.
  auto copy = [&](const char* bytes, std::size_t size) __attribute__((always_inline)) {
    if (size <= kDialectCopy) {
      make_room(size + kByteBlock);
      at_out = CopyText(bytes, size, at_out);
      return;
    }
    hand_on();
    for (std::size_t done = 0; done < size; done += kPiece) {
      out.append(bytes + done, std::min(kPiece, size - done));
      if (spill && out.size() >= kSpillAt) (*spill)(out);
    }
  };
  // The place of the first byte at or after `at` in `text` that may start a code, or its size.
  // The bytes go sixteen at a time, the last ones in the block that ends with the line.
  const char* const line_end = line.data() + line.size();
  const ByteBlock t0 = ByteBlock{} + four[0], t1 = ByteBlock{} + four[1],
                  t2 = ByteBlock{} + four[2], t3 = ByteBlock{} + four[3];
  auto stops_in = [&](const char* p) {
    const ByteBlock block = LoadByteBlock(p);
    return ByteBlockMask((block == t0) | (block == t1) | (block == t2) | (block == t3));
  };
  auto next_trigger = [&](std::string_view text, std::size_t at) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (line.size() < kByteBlock) {
      while (at < size && !trigger[static_cast<unsigned char>(data[at])]) ++at;
      return at;
    }
    for (; at < size; at += kByteBlock) {
      const char* const p = data + at;
      const auto left = static_cast<std::size_t>(line_end - p);
      const unsigned stops =
          left >= kByteBlock ? stops_in(p) : stops_in(line_end - kByteBlock) >> (kByteBlock - left);
      if (stops != 0) return std::min(size, at + static_cast<std::size_t>(std::countr_zero(stops)));
    }
    return size;
  };
  // A line's end goes with the next line, so that the codes the file ends with stand on its
  // last line: after its line end, a board would read them as one line more.
  if (line_open) at_out = WriteBytes("\r\n", at_out);
  line_open = true;
  // The last row takes the codes at the line's end too; a row before it leaves the runs that
  // start at its end to the next.
  const bool last_row = to == line.size();
  for (; run < runs.size(); ++run) {
    const Attribute a = static_cast<Attribute>(runs[run] & 0xFF);
    const std::size_t run_start = runs[run] >> 8;
    const std::size_t run_end = run + 1 < runs.size() ? runs[run + 1] >> 8 : line.size();
    if (run_start >= to && !last_row) break;
    if (a != shown) {
      make_room(kLongestDialectCode);
      at_out = table.write_change(shown, a, at_out);
    }
    shown = a;
    // The run ends where the row does or where the next run's code is written.
    const std::size_t start = std::max(run_start, from);
    const std::string_view text = line.substr(start, std::min(run_end, to) - start);
    // The text goes over in bulk up to the next byte that may start a code.
    std::size_t kept = 0;
    for (std::size_t at = next_trigger(text, 0); at < text.size();
         at = next_trigger(text, at + 1)) {
      if (const MacroMapping* mapping = map_macros ? MappedMacroAt(table, text, at) : nullptr) {
        copy(text.data() + kept, at - kept);
        copy(mapping->code.data(), mapping->code.size());
        ++macros_mapped;
        at += mapping->macro.size() - 1;
        kept = at + 1;
        continue;
      }
      const LookAlike look = table.find_look_alike(text, at);
      if (look == LookAlike::kNone) continue;
      copy(text.data() + kept, at - kept);
      make_room(1 + kLongestDialectCode);
      if (look == LookAlike::kEscaped) {
        at_out = WriteBytes(table.escape(text[at]), at_out);
        ++look_alikes_escaped;
      } else {
        *at_out++ = text[at];
        at_out = table.write_whole(a, at_out);
        ++look_alikes_broken;
      }
      kept = at + 1;
    }
    copy(text.data() + kept, text.size() - kept);
    if (run_end > to) break;  // the run goes on in the next row
  }
  hand_on();
}

#endif

void FormatWriter::EndLastLine(std::string& out) {
  if (line_open) out.append("\r\n");
  line_open = false;
}

void FormatWriter::AppendEnd(std::string& out, Attribute last) {
  if (IsDialect(format)) {
    if (last != shown) {
      char codes[kLongestDialectCode];
      out.append(codes, DialectTableOf(format).write_change(shown, last, codes) - codes);
    }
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
