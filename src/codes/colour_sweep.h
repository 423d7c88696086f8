#pragma once

#include <string>
#include <string_view>

namespace codewash {

/// Which run of consecutive colour-code entries a sweep applies.
enum class ColourRun {
  kMain,      // entries 1 to 212: "@X00", "@X01" and the codes with first digit 1-8, A-F
  kZeroFirst  // entries 222 to 235: "@X0A" to "@X0F", then "@X01" to "@X08"
};

/// Applies a run of colour-code removals to `in` in one left-to-right pass, writing the result
/// to `out`: exactly what removing each entry's code in index order would leave. A removal
/// that joins text into the code of a later entry lets that entry remove it; a code joined by
/// the removal of an entry at or after its own stays. Returns true when anything was removed;
/// `out` is then the result, else undefined.
bool SweepColourCodes(ColourRun run, std::string_view in, std::string& out);

}  // namespace codewash
