#pragma once

#include <string_view>

#include "strip/chunk_strip.h"

namespace codewash {

struct Run;

/// A stretch of input through the line pipeline one line at a time, without any of the
/// chunk's shortcuts: the oracle for StripChunk. `run` hands its failures back.
ChunkResult LiteralStripChunk(Run& run, const StripOptions& options, std::string_view bytes);

}  // namespace codewash
