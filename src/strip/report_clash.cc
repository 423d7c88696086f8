#include "strip/report_clash.h"

#include "platform/host.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "strings/text.h"
#include "strip/work_files.h"

namespace codewash {

std::string ReportClash(Host& host, const std::string& report, const std::vector<RunFile>& files) {
  // A device or a pipe is written as it is, one line after another: nothing is replaced.
  if (host.WrittenAsItIs(report)) return {};
  for (const RunFile& file : files) {
    // Names are found ignoring case; a file not made yet has only its name to go by.
    bool same = UpperCase(report) == UpperCase(file.name);
    if (!same && host.SameFile(report, file.name, &same) != 0) same = false;
    if (same) {
      return "codewash: " + report + ": refused: the report would replace " + file.role + " " +
             file.name;
    }
  }
  return {};
}

void RefuseReportClash(Run& run, const std::string& input) {
  const PortOptions& options = run.options;
  if (options.report_file.empty()) return;
  std::vector<RunFile> files;
  if (!ReadsStandardInput(run, input)) files.push_back({"the input", input});
  if (options.output_named && options.output != kStandardOutput) {
    files.push_back({"the output", options.output});
  } else if (options.output == kWorkFile) {
    files.push_back({"the work file", options.output});
  }
  const std::string refusal = ReportClash(run.host, options.report_file, files);
  if (refusal.empty()) return;
  run.notices.push_back(refusal);
  EndProgram(run, kRefused);
}

}  // namespace codewash
