#include "codes/code_table.h"

namespace codewash {

int CodeTable::FindAt(std::string_view text, std::size_t at, int after) const {
  if (at >= text.size()) return 0;
  if (text.size() - at >= 4) {
    const char* const p = text.data() + at;
    const std::uint32_t head = Head(p[0], p[1], p[2], p[3]);
    const std::size_t left = text.size() - at;
    for (int i = bucket_[Bucket(p[0], p[1], p[2], p[3])]; i != 0; i = next_in_bucket_[i]) {
      if (i <= after || head_[i] != head) continue;
      // The rest of a code is a few bytes: compared here, without a library call.
      const std::string_view code = Compare(i);
      if (code.size() > left) continue;
      std::size_t k = 4;
      while (k < code.size() && p[k] == code[k]) ++k;
      if (k == code.size()) return i;
    }
  }
  return text[at] == '|' && after < 295 ? 295 : 0;
}

}  // namespace codewash
