/*
 * Sends text to the run's screen, the host's notices or a queue in the run, depending on whether
 * the host has a terminal.
 */
#include "runtime/messages.h"

#include <utility>

#include "runtime/run.h"
#include "runtime/waits.h"

namespace codewash {

bool ScreenToErrors(Run& run) { return !run.host.HasTerminal() && !run.options.quiet; }

void ShowMessage(Run& run, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    run.screen.Print(line, true);
    if (ScreenToErrors(run)) run.host.Notice(line);
  }
  // One call after the loop covers all the lines.
  ShowScreen(run);
}

void Advise(Run& run, std::string line) {
  if (run.host.HasTerminal()) {
    run.notices.push_back(std::move(line));
  } else {
    run.host.Notice(line);
  }
}

}  // namespace codewash
