#pragma once

#include <random>
#include <string>
#include <string_view>

namespace codewash {

/// Numbers and texts drawn from a fixed seed, for the random tests.
class Draw {
 public:
  explicit Draw(unsigned seed) : random_(seed) {}
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  /// Up to `longest` bytes, each one of `letters`.
  std::string Text(int longest, std::string_view letters) {
    std::string text;
    for (int n = Below(longest + 1); n > 0; --n) {
      text.push_back(letters[Below(static_cast<int>(letters.size()))]);
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

}  // namespace codewash
