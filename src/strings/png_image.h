#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace codewash {

/// An image of palette indices, one byte a pixel, row after row.
struct IndexedImage {
  int width = 0, height = 0;
  std::string pixels;
  std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB
};

/// A picture too large to hold whole, as bands of `band_height` rows (the last may hold
/// fewer): `draw(first_row, rows, pixels)` fills the zeroed `pixels` with those rows, one
/// palette index a byte.
struct BandedImage {
  int width = 0, height = 0, band_height = 1;
  std::array<std::uint32_t, 16> palette{};
  std::function<void(int first_row, int rows, char* pixels)> draw;
};

/// Calls `job(k)` for each k below `count`, at once on as many threads as it has, and returns
/// when every call has.
using Jobs = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

/// True when this build can write PNG.
bool CanWritePng();
/// Appends `image` as a PNG of 4-bit palette indices; false when the build cannot write PNG.
bool AppendPng(const IndexedImage& image, std::string& out);
/// The same for a picture in bands, each drawn and compressed apart by `jobs` (a band's
/// compression starts afresh): the same pixels, in bytes of their own.
bool AppendPng(const BandedImage& image, const Jobs& jobs, std::string& out);

}  // namespace codewash
