/*
 * Prints lines on the screen model, repeats them as notices when the host has no terminal, then
 * shows the screen.
 */
#include "startup/messages.h"

#include "platform/waits.h"
#include "startup/run.h"

namespace codewash {

void ShowMessage(Run& run, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    run.screen.Print(line, true);
    if (!run.host.HasTerminal()) run.host.Notice(line);
  }
  ShowScreen(run);
}

}  // namespace codewash
