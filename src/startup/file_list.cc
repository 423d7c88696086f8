#include "startup/file_list.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "runtime/port_options.h"

namespace codewash {
namespace {

// Takes the names ended in `text`, keeping an unended last one in `pending` for the next
// piece of the list.
void TakeNames(std::string_view text, char end, std::string* pending,
               std::vector<std::string>* names) {
  for (std::size_t cut; (cut = text.find(end)) != std::string_view::npos;) {
    pending->append(text.substr(0, cut));
    if (!pending->empty()) names->push_back(std::move(*pending));
    pending->clear();
    text.remove_prefix(cut + 1);
  }
  pending->append(text);
}

}  // namespace

int ReadFileList(Host& host, const std::string& list, bool null_separated,
                 std::vector<std::string>* names) {
  FileHandle file = -1;
  const int opened = list == kStandardInput ? host.OpenStandardInput(&file)
                                            : host.OpenForReading(list, &file);
  if (opened != 0) return opened;
  const char end = null_separated ? '\0' : '\n';
  std::vector<std::string> listed;
  std::string pending;
  int code = 0;
  char buffer[64 * 1024];
  for (std::size_t got = 0;; TakeNames({buffer, got}, end, &pending, &listed)) {
    // A read returns nothing once a signal asks the program to end.
    if (const int signal = host.PendingSignal()) code = 128 + signal;
    if (code == 0) code = host.Read(file, buffer, sizeof buffer, &got);
    if (code != 0 || got == 0) break;
  }
  const int closed = host.Close(file);
  if (code == 0) code = closed;
  if (code != 0) return code;
  if (!pending.empty()) listed.push_back(std::move(pending));
  names->insert(names->end(), std::make_move_iterator(listed.begin()),
                std::make_move_iterator(listed.end()));
  return 0;
}

}  // namespace codewash
