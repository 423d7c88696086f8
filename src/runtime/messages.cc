/*
 * Fills the screen with all the lines first and presents it once, after the last one.
 */
#include "runtime/messages.h"

#include "runtime/run.h"
#include "runtime/waits.h"

namespace codewash {

void ShowMessage(Run& run, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    run.screen.Print(line, true);
    if (!run.host.HasTerminal()) run.host.Notice(line);
  }
  ShowScreen(run);
}

}  // namespace codewash
