#include "startup/command_tail.h"

#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "strings/text.h"
#include "strip/run_strip.h"

namespace codewash {

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) tail += ' ';
    tail += argument;
  }
  // The length 2 keeps the NUL in the search set. With neither byte present, substr(0, npos) keeps
  // the whole tail.
  return tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
}

void HandleCommandTail(Run& run, std::string tail) {
  tail.erase(0, tail.find_first_not_of(' '));
  // Messages name the file as the user wrote it, not as DOS reads it.
  run.failure.about = std::string(TrimBlanks(std::string_view(tail).substr(0, tail.find(';'))));
  MakeUpperCase(tail);
  // Noted before the slash is erased, since RunStrip gets the name without it; a backslash leaves
  // this false.
  const bool from_root = tail.starts_with('/');
  if (from_root || tail.starts_with('\\')) tail.erase(0, 1);
  if (TrimBlanks(tail).empty()) ShowUsage(run);
  RunStrip(run, tail, from_root);
}

void ShowUsage(Run& run) {
  run.screen.SetColor(15, 0);
  run.screen.Clear();
  ShowMessage(run, {kProgramName, "", "You must supply a FileName.Ext to Strip!"});
  // Text piped in is not read without a name: "-" names it once an option stands in front.
  Advise(run,
         "codewash: name the file to strip (codewash FILE), or read standard input "
         "with - after an option (codewash -o - -)");
  CloseAllFiles(run);
  EndProgram(run, 0);
}

}  // namespace codewash
