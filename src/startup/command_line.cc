#include "startup/command_line.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

#include "strings/text.h"

namespace codewash {
namespace {

bool ReadJobs(std::string_view text, int* jobs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *jobs);
  return error == std::errc() && end == text.data() + text.size() && *jobs >= 1;
}

// The option words of a tail, split at "," or ";", each kept as ";WORD" for the tail.
bool ReadWords(std::string_view text, std::string* words) {
  words->clear();
  while (!text.empty()) {
    const std::size_t cut = text.find_first_of(",;");
    const std::string word = UpperCase(TrimBlanks(text.substr(0, cut)));
    if (word != "RBLANK" && word != "UPCASE" && word != "LOCASE" && word != "ENCRIPT" &&
        word != "DECRIPT") {
      return false;
    }
    *words += ";" + word;
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
  }
  return !words->empty();
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string_view word = arguments[next];
    // "-" alone or with its option words, and anything without a leading "-", start the tail.
    if (word.size() < 2 || word[0] != '-' || word[1] == ';') break;
    ++next;
    line.options.dash_reads_input = true;
    if (word == "--") break;
    // A value is glued on ("--output=FILE", "-oFILE") or is the next argument, for the long
    // and the short form alike.
    const bool long_form = word.starts_with("--");
    const std::size_t equals = long_form ? word.find('=') : std::string_view::npos;
    const std::string_view name = long_form ? word.substr(0, equals) : word.substr(0, 2);
    std::optional<std::string> glued;
    if (long_form && equals != std::string_view::npos) glued = std::string(word.substr(equals + 1));
    if (!long_form && word.size() > 2) glued = std::string(word.substr(2));
    auto value = [&]() -> std::optional<std::string> {
      if (glued) return glued;
      if (next == arguments.size()) return std::nullopt;
      return arguments[next++];
    };
    auto flag = [&](bool& option) { return !glued && (option = true); };
    bool read = false;
    std::string_view needs = "no value";
    if (name == "-h" || name == "--help") {
      read = !glued;
      line.action = CommandLine::Action::kHelp;
    } else if (name == "-V" || name == "--version") {
      read = !glued;
      line.action = CommandLine::Action::kVersion;
    } else if (name == "--lf") {
      read = flag(line.options.lf_ends_line);
    } else if (name == "--all-codes") {
      read = flag(line.options.all_codes);
    } else if (name == "-q" || name == "--quiet") {
      read = flag(line.options.quiet);
    } else if (name == "--format") {
      const std::optional<std::string> text = value();
      const std::optional<OutputFormat> format =
          text ? ReadOutputFormat(*text) : std::optional<OutputFormat>();
      needs = "text, utf8, ansi, html or html-fragment";
      read = format.has_value();
      if (read) line.options.format = *format;
    } else if (name == "--ice") {
      read = flag(line.options.ice);
    } else if (name == "--report") {
      // The file is optional, so it comes only after "=": a next word is the input.
      needs = "a file name after '='";
      read = !glued || !glued->empty();
      line.options.report = true;
      if (glued) line.options.report_file = *glued;
    } else if (name == "-o" || name == "--output") {
      const std::optional<std::string> file = value();
      needs = "a file name";
      read = file && !file->empty();
      if (read) {
        line.options.output = *file;
        line.options.output_named = true;
      }
    } else if (name == "-d" || name == "--output-dir") {
      const std::optional<std::string> folder = value();
      needs = "a folder name";
      read = folder && !folder->empty();
      if (read) line.options.output_dir = *folder;
    } else if (name == "--files-from") {
      const std::optional<std::string> list = value();
      needs = "a file name, or - for standard input";
      read = list && !list->empty();
      if (read) line.files_from = *list;
    } else if (name == "-0" || name == "--null") {
      read = flag(line.null_separated);
    } else if (name == "--words") {
      const std::optional<std::string> words = value();
      needs = "option words: RBLANK, UPCASE, LOCASE, ENCRIPT or DECRIPT, with \",\" between";
      read = words && ReadWords(*words, &line.options.words);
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
  // With -d every output is named after its input: an -o beside it would be dropped unseen.
  if (line.options.output_named && !line.options.output_dir.empty()) {
    line.action = CommandLine::Action::kBadOption;
    line.conflict = "-o and -d cannot be used together: -d names every output";
    return line;
  }
  if (!line.files_from.empty() && line.options.output_dir.empty()) {
    line.action = CommandLine::Action::kBadOption;
    line.conflict = "--files-from lists the inputs of -d: give -d DIR too";
    return line;
  }
  // With options in front the usage screen would let a script "succeed" with nothing written.
  if (line.action == CommandLine::Action::kRun && line.options.dash_reads_input &&
      line.tail_words.empty() && line.files_from.empty()) {
    line.action = CommandLine::Action::kNoInput;
  }
  return line;
}

}  // namespace codewash
