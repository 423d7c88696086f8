#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace codewash {

ScratchDir::ScratchDir() {
  // As mkdtemp does, in plain C++ so the Windows build has it too: a folder that did not
  // exist before is ours alone.
  // $TMPDIR (or /tmp) on POSIX, the user's temporary folder on Windows.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "codewash-test-" + std::to_string(random() % 1000000000);
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).generic_string();
      return;
    }
  }
  throw std::runtime_error("no scratch directory could be made");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream(*this / name, std::ios::binary | std::ios::trunc) << content;
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScratchDir::MakeFolder(const std::string& name) const {
  std::filesystem::create_directory(*this / name);
}

}  // namespace codewash
