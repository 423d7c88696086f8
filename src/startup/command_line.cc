#include "startup/command_line.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace codewash {
namespace {

bool ReadJobs(std::string_view text, int* jobs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *jobs);
  return error == std::errc() && end == text.data() + text.size() && *jobs >= 1;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string_view word = arguments[next];
    // "-" alone and anything without a leading "-" starts the tail.
    if (word.size() < 2 || word[0] != '-') break;
    ++next;
    if (word == "--") break;
    // A long option's value follows "="; a short one's is glued on or is the next argument.
    const bool long_form = word.starts_with("--");
    const std::size_t equals = long_form ? word.find('=') : std::string_view::npos;
    const std::string_view name = long_form ? word.substr(0, equals) : word.substr(0, 2);
    std::optional<std::string> glued;
    if (long_form && equals != std::string_view::npos) glued = std::string(word.substr(equals + 1));
    if (!long_form && word.size() > 2) glued = std::string(word.substr(2));
    auto value = [&]() -> std::optional<std::string> {
      if (glued) return glued;
      if (long_form || next == arguments.size()) return std::nullopt;
      return arguments[next++];
    };
    auto flag = [&](CommandLine::Action action) {
      if (glued) return false;
      line.action = action;
      return true;
    };
    bool read = false;
    std::string_view needs = "no value";
    if (name == "-h" || name == "--help") {
      read = flag(CommandLine::Action::kHelp);
    } else if (name == "-V" || name == "--version") {
      read = flag(CommandLine::Action::kVersion);
    } else if (name == "--lf") {
      read = !glued && (line.options.lf_ends_line = true);
    } else if (name == "--all-codes") {
      read = !glued && (line.options.all_codes = true);
    } else if (name == "--format") {
      const std::optional<OutputFormat> format =
          glued ? ReadOutputFormat(*glued) : std::optional<OutputFormat>();
      needs = "text, utf8, ansi, html or html-fragment";
      read = format.has_value();
      if (read) line.options.format = *format;
    } else if (name == "--ice") {
      read = !glued && (line.options.ice = true);
    } else if (name == "--report") {
      needs = "a file name after '='";
      read = !glued || !glued->empty();
      line.options.report = true;
      if (glued) line.options.report_file = *glued;
    } else if (name == "-o" || name == "--output") {
      const std::optional<std::string> file = value();
      needs = "a file name";
      read = file && !file->empty();
      if (read) line.options.output = *file;
    } else if (name == "-j" || name == "--jobs") {
      const std::optional<std::string> jobs = value();
      needs = "a number of threads, 1 or more";
      read = jobs && ReadJobs(*jobs, &line.options.jobs);
    } else {
      needs = {};
    }
    if (!read) {
      line.action = CommandLine::Action::kBadOption;
      line.bad_option = std::string(word);
      line.option_needs = std::string(needs);
      return line;
    }
  }
  line.tail_words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  return line;
}

}  // namespace codewash
