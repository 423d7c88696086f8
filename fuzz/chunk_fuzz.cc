// Differential fuzz target: a chunk rewritten with its shortcuts against the same lines taken
// one by one through the line pipeline, on any bytes and any options. Byte 0 picks the
// options, the rest is the chunk. Any difference in the bytes written, the lines the window
// may show or the failure that stopped the chunk traps.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "strip/chunk_strip.h"
#include "strip/host_line_context.h"
#include "support/literal_chunk_strip.h"
#include "support/sim_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace codewash;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const StripOptions options{(pick & 1) != 0, (pick & 2) != 0, (pick & 4) != 0};
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  SimHost sim;
  HostLineContext context(sim);
  context.all_codes = (pick & 8) != 0;
  context.lf_ends_line = (pick & 16) != 0;
  const ChunkResult literal = LiteralStripChunk(context, options, bytes);
  ChunkResult chunk;
  StripChunk(context, options, bytes, chunk);
  if (chunk.out != literal.out || chunk.lines != literal.lines ||
      chunk.echo_starts != literal.echo_starts || chunk.failed != literal.failed ||
      chunk.failure.code != literal.failure.code || chunk.failure.group != literal.failure.group) {
    std::fprintf(stderr, "the chunk and the lines one by one differ\nchunk [%s]\nlines [%s]\n",
                 chunk.out.c_str(), literal.out.c_str());
    std::abort();
  }
  return 0;
}
