#include "strip/run_strip.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/failure_line.h"
#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/messages.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "strings/split_words.h"
#include "strings/text.h"
#include "strip/ebcdic_transform.h"
#include "strip/report_clash.h"
#include "strip/strip_lines.h"
#include "strip/strip_options.h"
#include "strip/strip_windows.h"
#include "strip/work_files.h"
#include "window/text_windows.h"

namespace codewash {
namespace {

bool IsOptionWord(std::string_view word) {
  return word == "ENCRIPT" || word == "DECRIPT" || word == "RBLANK" || word == "UPCASE" ||
         word == "LOCASE";
}

// DOS drops a word it cannot read without a message; here the user is told which and why.
void WarnOfIgnoredWord(Run& run, const std::string& word) {
  if (word.empty() || IsOptionWord(word)) return;
  std::string why = "the words are RBLANK, UPCASE, LOCASE, ENCRIPT and DECRIPT";
  if (IsOptionWord(TrimBlanks(word))) {
    why = "a blank next to it keeps it from being read";
  } else if (word.find(" -") != std::string::npos) {
    why = "options go in front of the file name";
  }
  Advise(run, "codewash: option word \"" + word + "\" ignored: " + why);
}

// Entries 2 and 3 only, untrimmed: a blank next to the word keeps it from matching.
StripOptions ReadOptionWords(Run& run, const std::vector<std::string>& words,
                             const std::string& name) {
  StripOptions options;
  for (std::size_t entry = 1; entry < words.size(); ++entry) {
    const std::string word = UpperCase(words[entry]);
    WarnOfIgnoredWord(run, word);
    // A translation copies the bytes: it has no lines to colour or codes to count.
    if ((word == "ENCRIPT" || word == "DECRIPT") &&
        (run.options.format != OutputFormat::kText || run.options.report)) {
      run.notices.push_back("codewash: " + word + " translates the file as it is; it takes no " +
                            (run.options.report ? "--report" : "--format"));
      EndProgram(run, 2);
    }
    if (word == "ENCRIPT") EncodeFileToEbcdic(run, name);
    if (word == "DECRIPT") DecodeFileFromEbcdic(run, name);
    if (word == "RBLANK") options.rblank = true;
    if (word == "UPCASE") options.upcase = true;
    if (word == "LOCASE") options.locase = true;
  }
  return options;
}

// A file that is there but may not be opened now: a denial, or no handle left. Calling it
// not found would send the user looking for a file that exists.
bool TellsMoreThanNotFound(int code) { return code == kPermissionDenied || code == 67; }

// The input as DOS reads its name, else, when `rooted`, the name as a path from the root.
std::string FindInput(Run& run, const std::string& name, bool rooted) {
  int code = WhyNotReadable(run, name);
  if (code == 0) return name;
  std::string found = name;
  if (!TellsMoreThanNotFound(code) && rooted && !name.empty()) {
    found = "/" + name;
    code = WhyNotReadable(run, found);
    if (code == 0) return found;
  }
  if (!TellsMoreThanNotFound(code)) ReportNotFound(run, name);
  // The handler names the real cause, and a denial is tried again as any other is.
  run.failure.doing = "cannot open";
  Retrying(run, [&] { return WhyNotReadable(run, found); });
  run.failure.doing.clear();
  return found;
}

// A word as a shell takes it back: quoted when it holds anything but plain name characters.
std::string ShellWord(std::string_view word) {
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789._/=:,+-") == std::string_view::npos) {
    return std::string(word);
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Habits of other tools that a DOS-style tail reads as one name: options after the name,
// many names in a row. The line says what to type instead; empty when neither fits.
std::string NotFoundHint(const Run& run) {
  const std::vector<std::string>& words = run.tail_words;
  if (words.size() < 2) return {};
  std::string line = "codewash: ";
  const auto option = std::find_if(words.begin() + 1, words.end(), [](const std::string& word) {
    return word.size() >= 2 && word.starts_with('-');
  });
  std::vector<std::string> typed = run.front_words;
  if (option != words.end()) {
    line += "options go in front of the file name:";
    typed.insert(typed.end(), option, words.end());
    typed.insert(typed.end(), words.begin(), option);
  } else {
    line += "one file at a time, or many with -d and a folder for the outputs:";
    typed.insert(typed.end(), {"-d", "DIR"});
    typed.insert(typed.end(), words.begin(), words.end());
  }
  line += " codewash";
  for (const std::string& word : typed) line += " " + ShellWord(word);
  return line;
}

[[noreturn]] void EndStripRun(Run& run) {
  run.screen.SetColor(15, 0);
  WaitTicks(run, 6);
  CloseTextWindow(run.windows, 5);
  WaitTicks(run, 6);
  CloseTextWindow(run.windows, 4);
  run.screen.Clear();
  // Last, so that only a run that ends with 0 changes the output the user named.
  CommitRunFiles(run);
  EndProgram(run, 0);
}

}  // namespace

void RunStrip(Run& run, const std::string& tail, bool from_root) {
  ArmHandler(run, HandlerGroup::kMain);
  std::vector<std::string> words(3);
  SplitWords(tail, ";", words);
  const std::string typed(TrimBlanks(words[0]));
  if (ReadsStandardInput(run, typed)) run.failure.about = "(standard input)";
  // DOS dropped a leading "/", but here a name that starts with one is a path from the root;
  // it is tried only when the DOS reading finds nothing and the name stood right after it.
  const std::string name = ReadsStandardInput(run, typed)
                               ? typed
                               : FindInput(run, typed, from_root && tail.starts_with(typed));
  std::vector<std::string> beyond(4);
  SplitWords(tail, ";", beyond);
  if (!beyond[3].empty()) {
    Advise(run, "codewash: option word \"" + beyond[3] + "\" ignored: only two are read");
  }
  const StripOptions options = ReadOptionWords(run, words, name);
  RefuseReportClash(run, name);
  OpenStripWindow(run, name);
  const RunFiles files = OpenRunFiles(run, name);
  if (run.options.format != OutputFormat::kText || run.options.report) {
    StripLinesReading(run, options, files.input, files.work, name);
  } else {
    StripLines(run, options, files.input, files.work);
  }
  ShowDoneWindow(run);
  CloseRunFiles(run, files);
  EndStripRun(run);
}

void ReportNotFound(Run& run, std::string_view name) {
  HandlerScope scope(run, HandlerGroup::kScreen);
  run.screen.SetColor(15, 0);
  run.screen.Clear();
  ShowMessage(run, {kProgramName, "  " + UpperCase(name) + " Not Found!"});
  Tone(run, 1500, 20);
  WaitTicks(run, 16);
  Tone(run, 1000, 10);
  WaitTicks(run, 16);
  WaitTicks(run, 16);
  CloseAllFiles(run);
  if (const std::string hint = NotFoundHint(run); !hint.empty()) Advise(run, hint);
  // A folder is there, so "no such file" would send the user looking for it.
  if (run.host.IsFolder(std::string(name))) run.failure.cause = "is a folder";
  NameFailure(run, kFileNotFound);
  // Nothing was done, and a batch file or cron job must be able to tell.
  EndProgram(run, kFileNotFound);
}

}  // namespace codewash
