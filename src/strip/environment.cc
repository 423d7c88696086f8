/*
 * Finds a variable's value in a list of "NAME=value" strings, and cuts the name out of a code. An
 * absent name gives an empty string, just as a blank value does.
 */
#include "strip/environment.h"

#include "runtime/handler.h"
#include "strings/text.h"
#include "strip/equals_words.h"

namespace codewash {
namespace {

bool NameMatches(std::string_view entry, std::string_view name) {
  // The size test keeps the index in range; "PATHEXT=X" fails for "PATH" because its byte 4 is
  // "E".
  return entry.size() > name.size() && entry[name.size()] == '=' &&
         EqualsInCapitals(entry.substr(0, name.size()), name);
}

}  // namespace

std::string LookupEnvironment(Run& run, const std::vector<std::string>& environment,
                              std::string_view name) {
  HandlerScope scope(run, HandlerGroup::kScreen);
  std::string result;
  for (const std::string& entry : environment) {
    // An empty string ends the list, even with entries after it.
    if (entry.empty()) break;
    if (!NameMatches(entry, name)) continue;
    // A later string of the same name wins, as each match overwrites the result.
    const std::string value =
        UpperCase(SplitAtEquals(std::string_view(entry).substr(name.size() + 1)).first);
    result = std::string(TrimBlanks(value));
  }
  return result;
}

std::string_view EnvironmentCodeName(std::string_view code) {
  std::string_view name = SplitAtEquals(code).second;
  // A code that ran to the end of its line has no closing "@".
  if (!name.empty() && name.back() == '@') name.remove_suffix(1);
  return name;
}

}  // namespace codewash
