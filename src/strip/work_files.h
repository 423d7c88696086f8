#pragma once

#include <string>
#include <string_view>

#include "strip/output_target.h"

namespace codewash {

struct Run;

/// 0 when the named file can be opened for reading, else the failure code of why not (53
/// for an empty name); a NUL ends the name, nothing is reported, and nothing is read from a
/// pipe or device.
int WhyNotReadable(Run& run, std::string_view name);
/// True when the named file can be opened for reading (WhyNotReadable is 0).
bool FileExists(Run& run, std::string_view name);
/// Removes the file when it exists; a failure of the removal is swallowed.
void DeleteFileIfExists(Run& run, std::string_view name);
/// True when the input `name` stands for standard input: "-" once an option stood in front.
bool ReadsStandardInput(const Run& run, std::string_view name);
/// How the strip window and the messages show the input.
std::string ShownInputName(const Run& run, std::string_view name);

/// The input and the output of a run.
struct RunFiles {
  int input = -1;
  int work = -1;       // the file the output goes into
  std::string aside;   // where an input that was the work file itself was moved, or empty
  OutputTarget named;  // the output the user named, when one was (its file is `work`)
};

/// Opens the input and the output. The work file Strip.$$$ is deleted and made anew, never
/// through a link; when the input is the work file itself, its old content is moved aside
/// first and read from there, so nothing is lost. An output the user named is opened as an
/// output target (see OpenOutputTarget); standard input and output are only opened.
RunFiles OpenRunFiles(Run& run, const std::string& input);
/// Closes all files and removes the moved-aside input, whose content is now in the work file.
void CloseRunFiles(Run& run, const RunFiles& files);
/// Puts the outputs the user named in their places once the run has succeeded, right before
/// it ends with 0; the files must be closed (see CommitOutputTargets).
void CommitRunFiles(Run& run);

}  // namespace codewash
