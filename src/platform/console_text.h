#pragma once

#include <string>
#include <string_view>

namespace codewash {

/// The UTF-16 a console takes for UTF-8 `bytes`. A sequence cut off at the end waits in
/// `pending` for the next piece; an invalid byte shows as U+FFFD.
std::u16string Utf16FromUtf8(std::string& pending, std::string_view bytes);
/// `text` without its SGR codes (ESC "[" digits and ";" then "m"), for a console that cannot
/// take them; every other character stays.
std::u16string WithoutSgr(std::u16string_view text);

}  // namespace codewash
