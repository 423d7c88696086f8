#pragma once

#include <string>
#include <string_view>

namespace codewash {

/// The text --help prints: the synopsis, the option words, the options and the exit codes.
std::string HelpText();
/// The text --version prints: the program's name and version, the copyright and licence.
std::string VersionText();
/// The one line that names an option that could not be read and points to --help: an
/// unknown one, or a known one whose value is missing or wrong, with what it `needs`.
std::string BadOptionLine(std::string_view option, std::string_view needs = {});
/// The line for options that cannot stand together, `what` saying why.
std::string ConflictingOptionsLine(std::string_view what);

}  // namespace codewash
