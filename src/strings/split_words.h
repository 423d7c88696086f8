#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace codewash {

/// NextWord on views: returns the word and leaves `rest` behind it, both views into one text.
std::string_view TakeNextWord(std::string_view& rest, std::string_view separators);

/// Takes the next word off the front of `rest`: separators before it are skipped, and the run
/// of separators after it goes too. An empty word means the text is used up.
void NextWord(std::string& rest, std::string_view separators, std::string& word);

/// Fills `list` from its first entry on with the words of `text`, stopping at the first entry
/// that comes out empty; later entries are not touched and the rest of the text is dropped.
void SplitWords(std::string_view text, std::string_view separators, std::vector<std::string>& list);

}  // namespace codewash
