// Differential fuzz target: the reader that gathers the input into chunks, fed in pieces and
// asked for cuts as the fuzzer's choices say, against the same cuts found afresh in what it
// holds. Byte 0 says whether a bare LF ends a line, the next four seed the choices, the rest
// is the input.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "support/literal_line_chunker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::minstd_rand choices(data[1] | data[2] << 8 | data[3] << 16 | std::uint32_t{data[4]} << 24);
  const std::string_view input(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::string fault = codewash::CheckLineChunker(input, (data[0] & 1) != 0,
                                                       [&]() -> std::size_t { return choices(); });
  if (!fault.empty()) {
    std::fprintf(stderr, "the chunker and the plain search differ: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
