/*
 * Reads DOS text into lines in two independent ways, so that the results can be compared:
 * LiteralReadLines walks the bytes itself, while ProgramReadLines puts them in a simulated file
 * and loops over the program's reader.
 */
#include "support/literal_line_reader.h"

#include "runtime/files.h"
#include "runtime/run.h"
#include "support/sim_host.h"

namespace codewash {

std::vector<std::string> LiteralReadLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  // Byte 26 is the DOS end-of-file mark; nothing behind it is read.
  auto at_end = [&] { return i >= bytes.size() || bytes[i] == 26; };
  while (!at_end()) {
    std::string line;
    while (!at_end()) {
      const char c = bytes[i++];
      if (c == '\0') continue;
      if (c == '\r') {
        // A CR that directly follows a line feed kept in the line ends nothing.
        if (!line.empty() && line.back() == '\n') {
          line += c;
          continue;
        }
        // CR LF counts as one line end. An LF without a CR before it does not end the line but
        // stays in it.
        if (i < bytes.size() && bytes[i] == '\n') ++i;
        break;
      }
      line += c;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ProgramReadLines(const std::string& bytes) {
  SimHost sim;
  sim.AddFile("IN", bytes);
  codewash::Run run(sim);
  const int file = OpenForReading(run, "IN");
  std::vector<std::string> lines;
  std::string line;
  while (!AtEndOfInput(run, file)) {
    ReadLine(run, file, line);
    lines.push_back(line);
  }
  CloseAllFiles(run);
  return lines;
}

}  // namespace codewash
