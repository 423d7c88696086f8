/*
 * Looks up failure codes in a constant table sorted by code and turns them into words.
 * FindFailureCode does a binary search, so the table's order is a precondition, checked at compile
 * time. FailureInWords builds on that lookup and falls back to the bare number, so it has a text
 * for any code.
 */
#include "runtime/failure_codes.h"

#include <algorithm>
#include <iterator>

#include "runtime/handler.h"

namespace codewash {
namespace {

constexpr SecondLine kStage = SecondLine::kStage;
constexpr SecondLine kUnknownFile = SecondLine::kUnknownFile;

// In ascending order of code.
constexpr FailureCode kFailureCodes[] = {
    {kInvalidArgument, "", kStage, "a code in it cannot be applied (failure code 5)"},
    {kOutOfMemory, "Out of memory", SecondLine::kMemoryReport, "out of memory"},
    {52, "File not found:", kUnknownFile, ""},
    {kFileNotFound, "File not found:", kUnknownFile, "no such file"},
    {57, "Device i/o error", kStage, "device input/output error"},
    {61, "Disk full", kStage, "disk full"},
    {64, "Bad file name: ", kUnknownFile, "bad file name"},
    {67, "Too many files open", kStage, "too many files open"},
    {68, "Device unavailable", SecondLine::kEmpty, "device unavailable"},
    {69, "Communication-buffer overflow", SecondLine::kEmpty, ""},
    // The handler's permission path shows no report lines: it waits and tries again.
    {kPermissionDenied, "", kStage, "permission denied"},
    {71, "Disk not ready", kStage, "disk not ready"},
    {72, "Disk-media error", kStage, "disk media error"},
    {75, "Path/file access error opening:", kUnknownFile, "path/file access error"},
    {76, "Path/file access error opening:", kUnknownFile, "no such folder"},
};
// A row added out of order stops the build. Equal codes would pass this check, and the lookup
// would then return the first of them.
static_assert(std::is_sorted(std::begin(kFailureCodes), std::end(kFailureCodes),
                             [](const FailureCode& a, const FailureCode& b) {
                               return a.code < b.code;
                             }));

}  // namespace

const FailureCode* FindFailureCode(int code) {
  const auto row =
      std::lower_bound(std::begin(kFailureCodes), std::end(kFailureCodes), code,
                       [](const FailureCode& entry, int wanted) { return entry.code < wanted; });
  // The search stops at the first code not below the wanted one, so equality must still be
  // checked: 60 lands on the row of 61 and gives nullptr, and 80 runs off the end.
  return row != std::end(kFailureCodes) && row->code == code ? row : nullptr;
}

std::string FailureInWords(int code) {
  const FailureCode* row = FindFailureCode(code);
  // A row may exist without words: 52 gives "failure code 52", while 61 gives "disk full".
  if (row != nullptr && !row->words.empty()) return std::string(row->words);
  return "failure code " + std::to_string(code);
}

}  // namespace codewash
