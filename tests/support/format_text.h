#pragma once

#include <string>
#include <string_view>

#include "strings/output_format.h"

namespace codewash {

/// The text of an output written in `format`, its markup taken out: the SGR escapes of ansi;
/// the tags of html, its entities decoded and the line feed HTML drops after <pre>. A page
/// that a failure cut short is read to its end.
std::string TextOfFormat(OutputFormat format, std::string_view output);
/// What the text of every coloured format must be for a text output: its CR LF line ends as
/// LF, every other byte as the character the PC shows (TAB kept), in UTF-8. A line may hold
/// an LF with a CR LF after it, so this reading of a text output can split a line in two.
std::string TextAsUnicode(std::string_view text);
/// The text output a coloured format's text stands for, which is always clear: each LF a CR
/// LF line end, TAB kept, each other character the CP437 byte the PC shows it for. A character
/// no byte shows (a raw control byte, say) comes out as "<U+XXXX>", so it never matches.
std::string UnicodeAsText(std::string_view utf8);
/// A format's text as a screen `columns` cells wide shows it, the plain way: character by
/// character, a line that reaches the row's end with more to come goes on in the next row
/// (a TAB takes the cells to the next stop of 8, at most to the row's end). 0: as it is.
std::string WrapRows(std::string_view utf8, int columns);
/// An ansi output in a form tests can read: "{1F}" wherever the attribute changes (every line
/// starts in 07), the text as it is.
std::string DescribeAnsi(std::string_view output);

}  // namespace codewash
