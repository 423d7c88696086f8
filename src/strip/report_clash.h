#pragma once

#include <string>
#include <vector>

namespace codewash {

class Host;
struct Run;

/// A file a run reads or writes, with what it is to the run ("the input", "the output").
struct RunFile {
  std::string role;
  std::string name;
};

/// The line that refuses `report` as the report file when it would replace one of `files`:
/// the same name (letter case aside), or one file reached by both, links followed. Empty
/// when it replaces none of them, and for a report written as it is (a device, a pipe).
std::string ReportClash(Host& host, const std::string& report, const std::vector<RunFile>& files);

/// Ends the run with the refusal's code before anything is written when the report file the
/// user named is the input, the output or the work file of this run.
void RefuseReportClash(Run& run, const std::string& input);

}  // namespace codewash
