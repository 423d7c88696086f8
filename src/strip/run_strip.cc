#include "strip/run_strip.h"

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

// Entries 2 and 3 only, untrimmed: a blank next to the word keeps it from matching.
StripOptions ReadOptionWords(Run& run, const std::vector<std::string>& words,
                             const std::string& name) {
  StripOptions options;
  for (std::size_t entry = 1; entry < words.size(); ++entry) {
    const std::string word = UpperCase(words[entry]);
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
  NameFailure(run, kFileNotFound);
  // Nothing was done, and a batch file or cron job must be able to tell.
  EndProgram(run, kFileNotFound);
}

}  // namespace codewash
