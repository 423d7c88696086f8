#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace codewash {

/// What the handler's report shows as its second line.
enum class SecondLine : std::uint8_t { kStage, kUnknownFile, kMemoryReport, kEmpty };

/// A failure code the program names: the handler's first report line as the DOS program
/// writes it, what its second line shows, and the code in a few words for the port's own
/// messages. An empty `line1` reports the code as any other ("Misc Error ="); empty `words`
/// name it by its number.
struct FailureCode {
  int code;
  std::string_view line1;
  SecondLine line2;
  std::string_view words;
};

/// The row of `code`; nullptr for a code with none.
const FailureCode* FindFailureCode(int code);
/// What a failure code means, in a few words: "no such folder", "disk full"; "failure code
/// N" for a code without them.
std::string FailureInWords(int code);

}  // namespace codewash
