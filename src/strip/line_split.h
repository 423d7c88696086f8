#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace codewash {

/// Takes the line that starts at `*pos` in `bytes`, a stretch of input that ends where a line
/// ends or where the input ends, and moves `*pos` past it and its line end. A CR ends a line
/// and an LF right after it belongs to it; any other LF stays in the line, as does a CR right
/// after such an LF, unless `lf_ends_line`, when a bare LF ends the line too. NULs are
/// dropped. The bytes hold no Ctrl-Z. False, and nothing taken, at the end of `bytes`.
bool SplitNextLine(std::string_view bytes, std::size_t* pos, bool lf_ends_line, std::string& line);
/// The first place at or after `from` right behind a line end after which the next line
/// starts as a file's first line does: behind a CR LF whose CR follows a byte that is no LF
/// and no NUL (with `lf_ends_line`, behind any LF). npos when there is none.
std::size_t FindLineCut(std::string_view bytes, std::size_t from, bool lf_ends_line);
/// The last place at or after `from` that FindLineCut allows: the last of the cuts it would
/// give one after another. npos when there is none.
std::size_t FindLastLineCut(std::string_view bytes, std::size_t from, bool lf_ends_line);

}  // namespace codewash
