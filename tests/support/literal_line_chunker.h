#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace codewash {

/// What LineChunker::NextCut gives for `held`, found afresh with nothing remembered: the last
/// cut whose LF is at or after `least` and before `most`, else the first at or after `most`;
/// LineChunker::kAll when there is none.
std::size_t LiteralNextCut(std::string_view held, std::size_t least, std::size_t most,
                           bool lf_ends_line);

/// `bytes` as the chunker holds them: up to the first Ctrl-Z, every run of NULs one NUL.
std::string LiteralSettled(std::string_view bytes);

/// Feeds `input` to a LineChunker in pieces and asks for cuts, each step drawn from `choose`
/// (each call a number), checking every answer and what is held against the literal forms.
/// Returns an empty text, or what went wrong.
std::string CheckLineChunker(std::string_view input, bool lf_ends_line,
                             const std::function<std::size_t()>& choose);

}  // namespace codewash
