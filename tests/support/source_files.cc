/*
 * Finds the test data from the source folder named by CODEWASH_SOURCE_DIR and reads it in binary
 * mode, so that control bytes and line ends reach the tests unchanged.
 */
#include "support/source_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace codewash {

std::filesystem::path SourceDir() { return CODEWASH_SOURCE_DIR; }

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ExampleText(const std::string& name) {
  return ReadFileBytes(SourceDir() / "examples" / name);
}

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = SourceDir() / ".." / "shared" / "corpus";
  // With an error code given, opening a missing folder yields an empty range instead of throwing.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pcb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string BeforeEndOfFile(const std::string& bytes) {
  // Without a Ctrl-Z, find() gives npos and substr() keeps everything.
  return bytes.substr(0, bytes.find('\x1a'));
}

}  // namespace codewash
