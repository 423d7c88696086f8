#pragma once

#include <string>

#include "platform/host.h"

namespace codewash {

/// The file name the handler shows: it is never told which file failed.
inline constexpr const char* kUnknownFile = "????????.???";

/// "Error Code 0:" and the stage; the number before the colon is always 0.
std::string StageLine(int error_stage);
/// "Str=41*Left=312*Stack=1630": free string space and memory in KB, stack in bytes.
std::string MemoryReport(const Host::Memory& memory);

struct ReportLines {
  std::string line1;
  std::string line2;
};
/// The two report lines for a failure code other than 70.
ReportLines ComposeReportLines(int code, int error_stage, const Host::Memory& memory);

}  // namespace codewash
