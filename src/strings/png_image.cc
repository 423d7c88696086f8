#include "strings/png_image.h"

#ifdef CODEWASH_PNG
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <vector>
#endif

namespace codewash {

#ifdef CODEWASH_PNG

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}
void Flush(png_structp) {}

// A row of 4-bit indices, two a byte, the left one high.
void PackRow(const char* pixel, int width, png_byte* row) {
  for (int x = 0; x + 1 < width; x += 2) {
    *row++ = static_cast<png_byte>((pixel[x] & 15) << 4 | (pixel[x + 1] & 15));
  }
  if (width % 2 != 0) *row = static_cast<png_byte>((pixel[width - 1] & 15) << 4);
}

// One band's rows as the IDAT stream holds them: each row's filter byte (none) and its
// packed pixels, deflated raw, ending on a byte with a sync flush (the last band finishes
// the stream); with their Adler-32.
struct Band {
  std::string deflated;
  uLong adler = 1;
  uLong size = 0;  // the bytes before deflating
  bool failed = false;
};

void DeflateBand(const BandedImage& image, int first_row, bool last, Band& band) {
  const int rows = std::min(image.band_height, image.height - first_row);
  std::string pixels(static_cast<std::size_t>(rows) * image.width, '\0');
  image.draw(first_row, rows, pixels.data());
  const std::size_t stride = static_cast<std::size_t>(image.width + 1) / 2 + 1;
  std::vector<png_byte> raw(stride * rows, 0);
  for (int y = 0; y < rows; ++y) {
    PackRow(pixels.data() + static_cast<std::size_t>(y) * image.width, image.width,
            raw.data() + y * stride + 1);
  }
  band.size = static_cast<uLong>(raw.size());
  band.adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
  // libpng's own settings: the default level, a window of 32 KiB, no filter.
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    band.failed = true;
    return;
  }
  band.deflated.resize(deflateBound(&stream, band.size) + 16);
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
  stream.avail_out = static_cast<uInt>(band.deflated.size());
  const int done = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  band.failed = done != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0;
  band.deflated.resize(stream.total_out);
  deflateEnd(&stream);
}

// The header and the palette of a 4-bit palette picture of any size PNG holds: libpng's
// own limit of a million rows would refuse the picture of a long file.
void StartPng(png_structp png, png_infop info, int width, int height,
              const std::array<std::uint32_t, 16>& colours, std::string& out) {
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int k = 0; k < 16; ++k) {
    palette[k] = {static_cast<png_byte>(colours[k] >> 16), static_cast<png_byte>(colours[k] >> 8),
                  static_cast<png_byte>(colours[k])};
  }
  png_set_PLTE(png, info, palette, 16);
}

void AppendChunk(png_structp png, const char* name, std::string_view data) {
  png_write_chunk(png, reinterpret_cast<png_const_bytep>(name),
                  reinterpret_cast<png_const_bytep>(data.data()), data.size());
}

}  // namespace

bool CanWritePng() { return true; }

bool AppendPng(const IndexedImage& image, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports its failures by longjmp; nothing here owns memory across one but `rows`,
  // which is made before.
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(image.height),
                                          std::vector<png_byte>((image.width + 1) / 2));
  for (int y = 0; y < image.height; ++y) {
    const char* pixel = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      rows[y][x / 2] |= static_cast<png_byte>((pixel[x] & 15) << (x % 2 == 0 ? 4 : 0));
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  StartPng(png, info, image.width, image.height, image.palette, out);
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool AppendPng(const BandedImage& image, const Jobs& jobs, std::string& out) {
  const std::size_t count =
      static_cast<std::size_t>((image.height + image.band_height - 1) / image.band_height);
  std::vector<Band> bands(count);
  jobs(count, [&](std::size_t k) {
    DeflateBand(image, static_cast<int>(k) * image.band_height, k + 1 == count, bands[k]);
  });
  // The zlib stream: its header, the bands one after the other, the Adler-32 of them all.
  std::string stream("\x78\x9c", 2);
  uLong adler = 1;
  for (const Band& band : bands) {
    if (band.failed) return false;
    stream += band.deflated;
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.size));
  }
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<char>(adler >> shift));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  StartPng(png, info, image.width, image.height, image.palette, out);
  png_write_info(png, info);
  // The IDAT chunks take the stream in pieces, as libpng writes its own.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::size_t at = 0; at < stream.size(); at += kPiece) {
    AppendChunk(png, "IDAT", std::string_view(stream).substr(at, kPiece));
  }
  AppendChunk(png, "IEND", {});
  png_destroy_write_struct(&png, &info);
  return true;
}

#else

bool CanWritePng() { return false; }
bool AppendPng(const IndexedImage&, std::string&) { return false; }
bool AppendPng(const BandedImage&, const Jobs&, std::string&) { return false; }

#endif

}  // namespace codewash
