// A picture written in bands, each compressed apart and on any thread, decodes to the pixels
// drawn, as the picture written whole does: read back with libpng.
#include "strings/png_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef CODEWASH_TEST_PNG
#include <png.h>
#endif

namespace codewash {
namespace {

#ifdef CODEWASH_TEST_PNG

struct Decoded {
  int width = 0, height = 0;
  std::string pixels;  // one index a byte
  std::vector<png_color> palette;
};

// Reads a 4-bit palette PNG back with libpng, an index a byte.
Decoded Decode(const std::string& bytes) {
  Decoded decoded;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Source {
    const std::string& bytes;
    std::size_t at = 0;
  } source{bytes};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng could not read the picture";
    return {};
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t size) {
    auto* from = static_cast<Source*>(png_get_io_ptr(p));
    if (from->at + size > from->bytes.size()) png_error(p, "short");
    from->bytes.copy(reinterpret_cast<char*>(data), size, from->at);
    from->at += size;
  });
  png_read_info(png, info);
  png_set_packing(png);
  png_read_update_info(png, info);
  decoded.width = static_cast<int>(png_get_image_width(png, info));
  decoded.height = static_cast<int>(png_get_image_height(png, info));
  decoded.pixels.assign(static_cast<std::size_t>(decoded.width) * decoded.height, '\0');
  std::vector<png_bytep> rows;
  for (int y = 0; y < decoded.height; ++y) {
    rows.push_back(reinterpret_cast<png_bytep>(decoded.pixels.data()) +
                   static_cast<std::size_t>(y) * decoded.width);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_colorp palette = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &palette, &count);
  decoded.palette.assign(palette, palette + count);
  png_destroy_read_struct(&png, &info, nullptr);
  return decoded;
}

// A pattern that changes in every row and column, with long runs too.
char Pixel(int x, int y) {
  return static_cast<char>(y % 7 < 3 ? (x * 7 + y * 3) % 16 : (y / 9) % 16);
}

TEST(PngImage, BandsCompressedApartDecodeToThePixelsDrawn) {
  if (!CanWritePng()) GTEST_SKIP() << "this build writes no PNG";
  // Odd widths leave half a byte at each row's end; the last band is short or whole.
  for (const auto& [width, height, band] : {std::tuple{37, 1000, 64}, std::tuple{640, 512, 128},
                                            std::tuple{1, 3, 1}, std::tuple{9, 5, 16}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height << " in bands of " << band);
    BandedImage image;
    image.width = width;
    image.height = height;
    image.band_height = band;
    for (int k = 0; k < 16; ++k) image.palette[k] = 0x010203u * k;
    image.draw = [&](int first_row, int rows, char* pixels) {
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) pixels[y * width + x] = Pixel(x, first_row + y);
      }
    };
    IndexedImage whole;
    whole.width = width;
    whole.height = height;
    whole.palette = image.palette;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) whole.pixels.push_back(Pixel(x, y));
    }
    // The bands in any order, as threads finish them.
    const Jobs backwards = [](std::size_t count, const std::function<void(std::size_t)>& job) {
      for (std::size_t k = count; k-- > 0;) job(k);
    };
    std::string banded, drawn_whole;
    ASSERT_TRUE(AppendPng(image, backwards, banded));
    ASSERT_TRUE(AppendPng(whole, drawn_whole));
    const Decoded from_bands = Decode(banded);
    const Decoded from_whole = Decode(drawn_whole);
    EXPECT_EQ(from_bands.width, width);
    EXPECT_EQ(from_bands.height, height);
    EXPECT_TRUE(from_bands.pixels == whole.pixels);
    EXPECT_TRUE(from_whole.pixels == whole.pixels);
    ASSERT_EQ(from_bands.palette.size(), 16u);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(from_bands.palette[k].red, k);
      EXPECT_EQ(from_bands.palette[k].green, 2 * k);
      EXPECT_EQ(from_bands.palette[k].blue, 3 * k);
    }
  }
}

#endif

}  // namespace
}  // namespace codewash
