#include "startup/run_codewash.h"

#include <memory>
#include <new>
#include <optional>

#include "runtime/program_end.h"
#include "runtime/run.h"
#include "codes/screen_font.h"
#include "runtime/waits.h"
#include "strings/png_image.h"
#include "strings/psf_font.h"
#include "startup/batch.h"
#include "startup/command_line.h"
#include "startup/command_tail.h"
#include "startup/help_text.h"
#include "startup/start_up.h"

namespace codewash {
namespace {

// Program initialisation: the shared tables are reserved with the run state itself.
[[noreturn]] void StartProgram(Run& run, std::string tail) {
  ArmHandler(run, HandlerGroup::kMain);
  run.failure.error_stage = 0;
  run.failure.retry_count[static_cast<int>(HandlerGroup::kMain)] = 0;
  StartUp(run, std::move(tail));
}

// The bytes of a small file, read through the host alone: a missing font is the user's to
// fix, not a failure to log.
bool ReadWholeFile(Host& host, const std::string& name, std::string* bytes) {
  constexpr std::size_t kMost = 4 << 20;
  FileHandle file = -1;
  if (host.OpenForReading(name, &file) != 0) return false;
  bool read = true;
  for (;;) {
    char block[16384];
    std::size_t got = 0;
    if (host.Read(file, block, sizeof block, &got) != 0 || bytes->size() > kMost) {
      read = false;
      break;
    }
    if (got == 0) break;
    bytes->append(block, got);
  }
  host.Close(file);
  return read;
}

}  // namespace

int ExecuteTail(Run& run, const std::vector<std::string>& tail_words) {
  try {
    try {
      StartProgram(run, CommandTail(tail_words));
    } catch (const std::bad_alloc&) {
      HandleFailure(run, kOutOfMemory);
    }
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;  // not reached: every path ends the program
}

int RunCodewash(Host& host, const std::vector<std::string>& arguments) {
  CommandLine line = ParseCommandLine(arguments);
  // Only a run shows the screen; a plain text on standard output must not mix with one.
  if (line.action != CommandLine::Action::kRun || line.options.output == kStandardOutput ||
      line.options.quiet || !line.options.output_dir.empty()) {
    host.DrawNothing();
  }
  switch (line.action) {
    case CommandLine::Action::kHelp:
      host.Print(HelpText());
      return 0;
    case CommandLine::Action::kVersion:
      host.Print(VersionText());
      return 0;
    case CommandLine::Action::kBadOption:
      host.Notice(line.conflict.empty() ? BadOptionLine(line.bad_option, line.option_needs)
                                        : ConflictingOptionsLine(line.conflict));
      return 2;
    case CommandLine::Action::kNoInput:
      host.Notice("codewash: no input file; give - for standard input");
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  // A picture needs its font before the first file: without one nothing can be drawn.
  if (line.options.format == OutputFormat::kPng) {
    if (!CanWritePng()) {
      host.Notice("codewash: this build cannot write PNG");
      return 2;
    }
    std::string bytes;
    std::optional<PsfFont> font;
    if (ReadWholeFile(host, line.options.font_file, &bytes)) {
      if (const std::optional<PsfFile> file = ReadPsfFile(bytes)) font = Cp437Font(*file);
    }
    if (!font) {
      host.Notice("codewash: no font to draw the picture with: " + line.options.font_file +
                  " is no PSF font 8 pixels wide with every glyph of code page 437; --font=FILE.psf[.gz] names "
                  "one (Debian's console-data package has " +
                  std::string(kDefaultFont) + ")");
      return 2;
    }
    line.options.font = std::make_shared<const PsfFont>(std::move(*font));
  }
  if (!line.options.output_dir.empty()) return RunBatch(host, line);
  // A named output is looked up at its opening and again at its commit: one reading of its
  // folder serves both.
  if (line.options.output_named) host.KeepFolderListings();
  Run run(host);
  run.options = line.options;
  run.tail_words = line.tail_words;
  run.front_words.assign(arguments.begin(),
                         arguments.end() - static_cast<std::ptrdiff_t>(line.tail_words.size()));
  std::vector<std::string> tail_words = line.tail_words;
  if (!tail_words.empty()) tail_words.back() += line.options.words;
  const bool screen_shown = host.HasTerminal();
  const int exit_code = ExecuteTail(run, tail_words);
  PaintPendingEcho(run);
  host.Finish(run.screen);
  // What the error log could not take must still reach the user, now that the terminal is
  // back to normal.
  for (const std::string& line : run.failure.notes) host.Notice(line);
  for (const std::string& line : run.failure.unlogged) host.Notice(line);
  for (const std::string& line : run.notices) host.Notice(line);
  // The screen's report gives the code, not always the cause: the line names both.
  if (screen_shown && !run.failure.summary.empty()) host.Notice(run.failure.summary);
  // Output sent to a file or a pipe finds it empty: the text went where DOS put it. Only for
  // someone at a terminal; a cron job stays as silent as it was.
  if (exit_code == 0 && run.work_file_made && !screen_shown && !line.options.quiet &&
      host.ErrorsToTerminal()) {
    host.Notice(std::string("codewash: the text is in ") + std::string(kWorkFile) +
                "; -o - sends it to standard output");
  }
  return exit_code;
}

}  // namespace codewash
