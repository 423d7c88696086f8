// Differential fuzz target: the buffered line reader against the byte-at-a-time oracle, on
// any file. The bytes are repeated so that lines cross the reader's block boundaries.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/files.h"
#include "support/literal_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] % 2) {
    const std::string once = bytes;
    while (bytes.size() < codewash::Files::kBlock + 64) bytes += once;
  }
  if (codewash::ProgramReadLines(bytes) != codewash::LiteralReadLines(bytes)) {
    std::fprintf(stderr, "the reader and the oracle disagree\n");
    std::abort();
  }
  return 0;
}
