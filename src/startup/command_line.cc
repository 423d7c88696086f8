#include "startup/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "strings/text.h"

namespace codewash {
namespace {

bool ReadJobs(std::string_view text, int* jobs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *jobs);
  return error == std::errc() && end == text.data() + text.size() && *jobs >= 1;
}

// A width in cells, 0 (never wrap) or "auto" (the SAUCE record's).
bool ReadColumns(std::string_view text, int* columns) {
  if (text == "auto") {
    *columns = kColumnsFromSauce;
    return true;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *columns);
  return error == std::errc() && end == text.data() + text.size() && *columns >= 0 &&
         *columns <= kMostColumns;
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

// Long options without a short form answer with these.
enum : int {
  kLf = 256,
  kAllCodes,
  kFormat,
  kIce,
  kReport,
  kWords,
  kFilesFrom,
  kMacros,
  kColumns,
  kFont,
  kNineDot
};

// "+": the options stop at the first word that is none, where the DOS-style tail begins;
// ":": a missing value is told apart from an unknown option.
constexpr char kShortOptions[] = "+:hVqo:d:j:0";
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"lf", no_argument, nullptr, kLf},
    {"all-codes", no_argument, nullptr, kAllCodes},
    {"quiet", no_argument, nullptr, 'q'},
    {"format", required_argument, nullptr, kFormat},
    {"ice", optional_argument, nullptr, kIce},
    {"macros", required_argument, nullptr, kMacros},
    {"columns", required_argument, nullptr, kColumns},
    {"font", required_argument, nullptr, kFont},
    {"nine-dot", no_argument, nullptr, kNineDot},
    {"report", optional_argument, nullptr, kReport},
    {"output", required_argument, nullptr, 'o'},
    {"output-dir", required_argument, nullptr, 'd'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"words", required_argument, nullptr, kWords},
    {"jobs", required_argument, nullptr, 'j'},
    {nullptr, 0, nullptr, 0},
};

// The long options whose names `word` ("--NAME[=VALUE]") abbreviates; only the one that it
// spells out when it spells one out.
std::vector<const option*> LongMatches(std::string_view word) {
  word.remove_prefix(2);
  word = word.substr(0, word.find('='));
  std::vector<const option*> matches;
  for (const option& candidate : kLongOptions) {
    if (candidate.name == nullptr) break;
    const std::string_view name = candidate.name;
    if (name == word) return {&candidate};
    if (name.starts_with(word)) matches.push_back(&candidate);
  }
  return matches;
}

// A word getopt_long would take for options though the tail starts there: "-;WORD" is the
// standard input with its option words.
bool StartsTheTail(std::string_view word) { return word.size() >= 2 && word.starts_with("-;"); }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // getopt_long reads a C argument vector, and keeps its place in globals set afresh here.
  std::vector<std::string> words = {"codewash"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  optind = 0;
  opterr = 0;
  bool inside_word = false;  // the next option comes from a bundle already begun ("-qo")
  while (true) {
    const int at = optind == 0 ? 1 : optind;
    if (!inside_word && at < argc && StartsTheTail(words[static_cast<std::size_t>(at)])) break;
    const int got = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (got == -1) break;
    const std::string_view word = words[static_cast<std::size_t>(at)];
    const bool long_form = word.starts_with("--");
    // Still in the same word: more options of its bundle follow.
    inside_word = !long_form && optind == at;
    // The option as the user wrote it: the long word whole, a short one with a glued value.
    std::string typed;
    if (long_form) {
      typed = std::string(word);
    } else {
      const int letter = got == '?' || got == ':' ? optopt : got;
      typed = std::string("-") + static_cast<char>(letter);
      if (optarg != nullptr && got != ':' && optind == at + 1 &&
          std::string_view(optarg).size() < word.size() - 1) {
        typed += optarg;
      }
    }
    std::optional<std::string> value;
    if (optarg != nullptr) value = std::string(optarg);
    bool read = true;
    std::string_view needs = "no value";
    switch (got) {
      case 'h':
        line.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        line.action = CommandLine::Action::kVersion;
        break;
      case kLf:
        line.options.lf_ends_line = true;
        break;
      case kAllCodes:
        line.options.all_codes = true;
        break;
      case 'q':
        line.options.quiet = true;
        break;
      case kFormat: {
        const std::optional<OutputFormat> format = ReadOutputFormat(*value);
        needs = "text, utf8, ansi, html, html-fragment, pipe, ctrl-a, pcboard or png";
        read = format.has_value();
        if (read) line.options.format = *format;
        break;
      }
      case kIce:
        // Bare, the high bit is bright; "=auto" asks the file's SAUCE record.
        needs = "nothing or '=auto'";
        read = !value || *value == "auto";
        line.options.ice = !value;
        line.options.ice_auto = value.has_value();
        break;
      case kFont:
        needs = "a font file (.psf or .psf.gz)";
        read = !value->empty();
        line.options.font_file = *value;
        break;
      case kNineDot:
        line.options.nine_dot = true;
        break;
      case kColumns:
        needs = "a number of columns, 0 to never wrap, or auto";
        read = ReadColumns(*value, &line.options.columns);
        break;
      case kMacros: {
        const std::optional<MacroMode> macros = ReadMacroMode(*value);
        needs = "sample, keep or map";
        read = macros.has_value();
        if (read) line.options.macros = *macros;
        break;
      }
      case kReport:
        // The file is optional, so it comes only after "=": a next word is the input.
        needs = "a file name after '='";
        read = !value || !value->empty();
        line.options.report = true;
        if (value) line.options.report_file = *value;
        break;
      case 'o':
        needs = "a file name";
        read = !value->empty();
        if (read) {
          line.options.output = *value;
          line.options.output_named = true;
        }
        break;
      case 'd':
        needs = "a folder name";
        read = !value->empty();
        if (read) line.options.output_dir = *value;
        break;
      case kFilesFrom:
        needs = "a file name, or - for standard input";
        read = !value->empty();
        if (read) line.files_from = *value;
        break;
      case '0':
        line.null_separated = true;
        break;
      case kWords:
        needs = "option words: RBLANK, UPCASE, LOCASE, ENCRIPT or DECRIPT, with \",\" between";
        read = ReadWords(*value, &line.options.words);
        break;
      case 'j':
        needs = "a number of threads, 1 or more";
        read = ReadJobs(*value, &line.options.jobs);
        break;
      case ':': {
        // A value is missing: say which kind the option takes.
        read = false;
        const std::vector<const option*> matches =
            long_form ? LongMatches(word) : std::vector<const option*>{};
        const int letter = long_form && matches.size() == 1 ? matches.front()->val : optopt;
        // Some getopt_longs answer ':' also for a flag given "=VALUE".
        const bool flag =
            long_form && matches.size() == 1 && matches.front()->has_arg == no_argument;
        needs = flag                   ? "no value"
                : letter == 'o'        ? "a file name"
                : letter == 'd'        ? "a folder name"
                : letter == 'j'        ? "a number of threads, 1 or more"
                : letter == kFilesFrom ? "a file name, or - for standard input"
                : letter == kMacros    ? "sample, keep or map"
                : letter == kColumns   ? "a number of columns, 0 to never wrap, or auto"
                : letter == kFont      ? "a font file (.psf or .psf.gz)"
                : letter == kWords
                    ? "option words: RBLANK, UPCASE, LOCASE, ENCRIPT or DECRIPT, "
                      "with \",\" between"
                    : "text, utf8, ansi, html, html-fragment, pipe, ctrl-a, pcboard or png";
        break;
      }
      default: {
        read = false;
        const std::vector<const option*> matches =
            long_form ? LongMatches(word) : std::vector<const option*>{};
        if (matches.size() == 1 && word.find('=') != std::string_view::npos) {
          needs = "no value";  // a flag given "=VALUE"
        } else if (matches.size() > 1) {
          line.conflict = "option '" + typed + "' is ambiguous: it may be";
          for (const option* match : matches) {
            line.conflict +=
                std::string(match == matches.front() ? " " : " or ") + "--" + match->name;
          }
        } else {
          needs = {};
        }
        break;
      }
    }
    if (!read) {
      line.action = CommandLine::Action::kBadOption;
      line.bad_option = typed;
      line.option_needs = std::string(needs);
      return line;
    }
  }
  const int next = optind == 0 ? 1 : optind;
  // Whatever stood in front, "--" included, makes "-" the standard input.
  line.options.dash_reads_input = next > 1;
  line.tail_words.assign(words.begin() + next, words.end());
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
