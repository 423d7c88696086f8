#include "startup/file_list.h"

#include <string_view>

#include "runtime/port_options.h"

namespace codewash {
namespace {

void TakeNames(std::string_view text, char end, std::vector<std::string>* names) {
  while (!text.empty()) {
    const std::size_t cut = text.find(end);
    const std::string_view name = text.substr(0, cut);
    if (!name.empty()) names->emplace_back(name);
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
  }
}

}  // namespace

int ReadFileList(Host& host, const std::string& list, bool null_separated,
                 std::vector<std::string>* names) {
  FileHandle file = -1;
  const int opened = list == kStandardInput ? host.OpenStandardInput(&file)
                                            : host.OpenForReading(list, &file);
  if (opened != 0) return opened;
  std::string text;
  int code = 0;
  char buffer[64 * 1024];
  for (std::size_t got = 0;; text.append(buffer, got)) {
    // A read returns nothing once a signal asks the program to end.
    if (const int signal = host.PendingSignal()) code = 128 + signal;
    if (code == 0) code = host.Read(file, buffer, sizeof buffer, &got);
    if (code != 0 || got == 0) break;
  }
  const int closed = host.Close(file);
  if (code == 0) code = closed;
  if (code == 0) TakeNames(text, null_separated ? '\0' : '\n', names);
  return code;
}

}  // namespace codewash
