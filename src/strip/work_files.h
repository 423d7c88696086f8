#pragma once

#include <string>
#include <string_view>

namespace codewash {

struct Run;

/// True when the named file can be opened for reading; a NUL ends the name. Every failure
/// gives false quietly, and nothing is read from a pipe or device.
bool FileExists(Run& run, std::string_view name);
/// Removes the file when it exists; a failure of the removal is swallowed.
void DeleteFileIfExists(Run& run, std::string_view name);
/// True when the input `name` stands for standard input: "-" once an option stood in front.
bool ReadsStandardInput(const Run& run, std::string_view name);
/// How the strip window and the messages show the input.
std::string ShownInputName(const Run& run, std::string_view name);

/// The input and the freshly created work file of a run.
struct RunFiles {
  int input = -1;
  int work = -1;
  std::string aside;  // where an input that was the work file itself was moved, or empty
};

/// Deletes and re-creates the work file (the output the options name; never through a link)
/// and opens the input; standard input and output are only opened. When the input is the work file
/// itself, its old content is moved aside first and read from there, so nothing is lost.
RunFiles OpenRunFiles(Run& run, const std::string& input);
/// Closes all files and removes the moved-aside input, whose content is now in the work file.
void CloseRunFiles(Run& run, const RunFiles& files);

}  // namespace codewash
