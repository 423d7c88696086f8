/*
 * Translates a file line by line in one loop that both directions share, with the translation
 * function as the only difference. The work file and the window get the same translated text. The
 * run also ends in here, so neither entry point returns to its caller.
 */
#include "strip/ebcdic_transform.h"

#include "runtime/files.h"
#include "runtime/program_end.h"
#include "runtime/run.h"
#include "strings/ebcdic.h"
#include "strip/strip_windows.h"
#include "strip/work_files.h"

namespace codewash {
namespace {

using Translation = std::string (*)(EbcdicTables&, std::string_view);

// Both directions are one run: no code pass, no options, and the windows stay on the screen.
[[noreturn]] void TransformFile(Run& run, const std::string& name, Translation translate) {
  HandlerScope scope(run, HandlerGroup::kScreen);
  OpenStripWindow(run, name);
  const RunFiles files = OpenRunFiles(run, name);
  std::string line;
  // An empty input skips the loop but is still closed and committed below.
  while (!AtEndOfInput(run, files.input)) {
    ReadLine(run, files.input, line);
    const std::string translated = translate(run.ebcdic, line);
    WriteLine(run, files.work, translated);
    EchoLine(run, translated);
  }
  ShowDoneWindow(run);
  CloseRunFiles(run, files);
  run.screen.SetColor(15, 0);
  run.screen.Locate(24, 1);
  CommitRunFiles(run);
  // Must stay last: it keeps the [[noreturn]] promise.
  EndProgram(run, 0);
}

}  // namespace

void EncodeFileToEbcdic(Run& run, const std::string& name) {
  TransformFile(run, name, Ascii2Ebcdic);
}

void DecodeFileFromEbcdic(Run& run, const std::string& name) {
  TransformFile(run, name, Ebcdic2Ascii);
}

}  // namespace codewash
