/*
 * Turns a console font file into glyph rows and a list of character and glyph pairs. ReadPsfFile
 * unpacks gzip first, then chooses the layout by the leading magic bytes; both layouts pass
 * through Glyphs, which checks the bounds before the bitmap is copied. Only then is the table
 * behind the bitmap read, starting where the copied bits end.
 */
#include "strings/psf_font.h"

#ifdef CODEWASH_ZLIB
#include <zlib.h>
#endif

namespace codewash {
namespace {

constexpr int kGlyphs = 256;

// Goes from the highest byte down, so 00 01 00 00 gives 256. The caller must know that four bytes
// are there.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// The bytes a gzip stream unpacks to; nothing when it is damaged.
std::optional<std::string> Gunzip(std::string_view packed) {
#ifdef CODEWASH_ZLIB
  // A font file is a few kilobytes; one that unpacks to more is no font.
  constexpr std::size_t kMostUnpacked = 4 << 20;
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  int status = Z_OK;
  // The limit is tested between blocks, so the output can pass it by up to one block.
  while (status == Z_OK && out.size() < kMostUnpacked) {
    char block[16384];
    stream.next_out = reinterpret_cast<Bytef*>(block);
    stream.avail_out = sizeof block;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(block, sizeof block - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  // Input cut short, or output stopped at the limit, leaves another status and is refused.
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
#else
  (void)packed;
  return std::nullopt;
#endif
}

std::optional<PsfFile> Glyphs(std::string_view bytes, std::size_t at, int height, int count) {
  const std::size_t size = static_cast<std::size_t>(count) * height;
  // The offset is compared with the size first, so the subtraction cannot wrap. 256 glyphs of
  // height 16 need 4096 bytes from there.
  if (height < 1 || height > 64 || count < kGlyphs || bytes.size() < at ||
      bytes.size() - at < size) {
    return std::nullopt;
  }
  PsfFile file;
  file.height = height;
  file.count = count;
  // This has to be a copy: the bytes may view the unpacked buffer, which ends with ReadPsfFile.
  file.bits = bytes.substr(at, size);
  return file;
}

// PSF1's table: for each glyph its characters as 16-bit values, 0xFFFE before the sequences
// (not read), 0xFFFF after them.
void ReadUcs2Table(std::string_view table, PsfFile& file) {
  int glyph = 0;
  bool sequences = false;
  // Each 0xFFFF moves on one glyph, so a glyph may have several pairs or none. An odd last byte is
  // ignored.
  for (std::size_t at = 0; at + 1 < table.size() && glyph < file.count; at += 2) {
    const char32_t value = static_cast<unsigned char>(table[at]) |
                           static_cast<char32_t>(static_cast<unsigned char>(table[at + 1])) << 8;
    if (value == 0xFFFF) {
      ++glyph;
      sequences = false;
    } else if (value == 0xFFFE) {
      sequences = true;
    } else if (!sequences) {
      file.characters.emplace_back(value, glyph);
    }
  }
}

// PSF2's table: UTF-8, 0xFE before the sequences, 0xFF after each glyph's.
void ReadUtf8Table(std::string_view table, PsfFile& file) {
  int glyph = 0;
  bool sequences = false;
  for (std::size_t at = 0; at < table.size() && glyph < file.count;) {
    const unsigned char lead = static_cast<unsigned char>(table[at]);
    // Neither byte can occur in UTF-8, so both are recognised before any decoding.
    if (lead == 0xFF || lead == 0xFE) {
      glyph += lead == 0xFF;
      sequences = lead == 0xFE;
      ++at;
      continue;
    }
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload bits. E2 96 88 has length 3 and mask 0x0F, giving 2,
    // then 0x96, then 0x2588.
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && at + k < table.size(); ++k) {
      value = value << 6 | (static_cast<unsigned char>(table[at + k]) & 0x3F);
    }
    if (!sequences) file.characters.emplace_back(value, glyph);
    at += static_cast<std::size_t>(length);
  }
}

}  // namespace

std::optional<PsfFile> ReadPsfFile(std::string_view bytes) {
  // Declared out here because bytes views it until the function returns.
  std::optional<std::string> unpacked;
  if (bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b') {
    unpacked = Gunzip(bytes);
    if (!unpacked) return std::nullopt;
    bytes = *unpacked;
  }
  // PSF1: 36 04, the mode, the height; glyphs 8 wide.
  if (bytes.size() >= 4 && bytes.substr(0, 2) == "\x36\x04") {
    const int mode = static_cast<unsigned char>(bytes[2]);
    std::optional<PsfFile> file =
        Glyphs(bytes, 4, static_cast<unsigned char>(bytes[3]), mode & 1 ? 512 : 256);
    if (file && (mode & 6) != 0) ReadUcs2Table(bytes.substr(4 + file->bits.size()), *file);
    return file;
  }
  // PSF2: its magic, version, header size, flags, glyph count, bytes a glyph, height, width.
  if (bytes.size() >= 32 && bytes.substr(0, 4) == "\x72\xb5\x4a\x86") {
    const std::uint32_t header = Le32(bytes, 8), count = Le32(bytes, 16);
    const std::uint32_t glyph = Le32(bytes, 20), height = Le32(bytes, 24), width = Le32(bytes, 28);
    // With one byte a row, a glyph's byte count must equal its height. The upper limits also keep
    // the casts to int below in range.
    if (width != 8 || count < kGlyphs || count > 65536 || glyph != height || header < 32 ||
        height > 64) {
      return std::nullopt;
    }
    // The glyphs start at the header size the file states, so a header longer than 32 bytes is
    // skipped whole.
    std::optional<PsfFile> file =
        Glyphs(bytes, header, static_cast<int>(height), static_cast<int>(count));
    if (file && (Le32(bytes, 12) & 1) != 0) {
      ReadUtf8Table(bytes.substr(header + file->bits.size()), *file);
    }
    return file;
  }
  return std::nullopt;
}

}  // namespace codewash
