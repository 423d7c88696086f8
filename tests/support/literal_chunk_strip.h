#pragma once

#include <string_view>

#include "strip/chunk_strip.h"

namespace codewash {

struct LineContext;

/// A stretch of input through the line pipeline one line at a time, without any of the
/// chunk's shortcuts: the oracle for StripChunk. `context` hands its failures back.
ChunkResult LiteralStripChunk(LineContext& context, const StripOptions& options,
                              std::string_view bytes);

}  // namespace codewash
