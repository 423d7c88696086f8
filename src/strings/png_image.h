#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace codewash {

/// An image of palette indices, one byte a pixel, row after row.
struct IndexedImage {
  int width = 0, height = 0;
  std::string pixels;
  std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB
};

/// True when this build can write PNG.
bool CanWritePng();
/// Appends `image` as a PNG of 4-bit palette indices; false when the build cannot write PNG.
bool AppendPng(const IndexedImage& image, std::string& out);

}  // namespace codewash
