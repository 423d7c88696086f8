/*
 * Builds report text from plain values and touches no run state, so the callers decide where it
 * goes. The failure code picks the wording, and the second line carries the stage, the memory
 * figures, a fixed placeholder name or nothing.
 */
#include "runtime/report_lines.h"

namespace codewash {

// The cast wraps the stage to 16 signed bits: 40000 prints as -25536.
std::string StageLine(int error_stage) {
  return "Error Code 0:" + std::to_string(static_cast<std::int16_t>(error_stage));
}

// The divisions drop the remainder, so 2047 bytes show as 1 and anything under 1024 as 0.
std::string MemoryReport(const Host::Memory& memory) {
  return "Str=" + std::to_string(memory.string_space / 1024) +
         "*Left=" + std::to_string(memory.general / 1024) +
         "*Stack=" + std::to_string(memory.stack);
}

ReportLines ComposeReportLines(int code, int error_stage, const Host::Memory& memory) {
  const std::string stage = StageLine(error_stage);
  switch (code) {
    case 7:
      return {"Out of memory", MemoryReport(memory)};
    case 52:
    case 53:
      return {"File not found:", kUnknownFile};
    case 57:
      return {"Device i/o error", stage};
    case 61:
      return {"Disk full", stage};
    case 64:
      return {"Bad file name: ", kUnknownFile};
    case 67:
      return {"Too many files open", stage};
    case 68:
      return {"Device unavailable", ""};
    case 69:
      return {"Communication-buffer overflow", ""};
    case 71:
      return {"Disk not ready", stage};
    case 72:
      return {"Disk-media error", stage};
    case 75:
    case 76:
      return {"Path/file access error opening:", kUnknownFile};
    default:
      return {"Misc Error =  " + std::to_string(code), stage};
  }
}

}  // namespace codewash
