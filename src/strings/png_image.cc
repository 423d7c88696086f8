#include "strings/png_image.h"

#ifdef CODEWASH_PNG
#include <png.h>

#include <vector>
#endif

namespace codewash {

#ifdef CODEWASH_PNG

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}
void Flush(png_structp) {}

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
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, image.width, image.height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int k = 0; k < 16; ++k) {
    palette[k] = {static_cast<png_byte>(image.palette[k] >> 16),
                  static_cast<png_byte>(image.palette[k] >> 8),
                  static_cast<png_byte>(image.palette[k])};
  }
  png_set_PLTE(png, info, palette, 16);
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

#else

bool CanWritePng() { return false; }
bool AppendPng(const IndexedImage&, std::string&) { return false; }

#endif

}  // namespace codewash
