/*
 * Turns a failure code into two lines of text: its table row gives the first and selects how the
 * second is made.
 */
#include "runtime/report_lines.h"

#include "runtime/failure_codes.h"

namespace codewash {

std::string StageLine(int error_stage) {
  // The cast keeps the low 16 bits as a signed number, so a stage of 40000 prints as -25536.
  return "Error Code 0:" + std::to_string(static_cast<std::int16_t>(error_stage));
}

std::string MemoryReport(const Host::Memory& memory) {
  return "Str=" + std::to_string(memory.string_space / 1024) +
         "*Left=" + std::to_string(memory.general / 1024) +
         "*Stack=" + std::to_string(memory.stack);
}

ReportLines ComposeReportLines(int code, int error_stage, const Host::Memory& memory) {
  const FailureCode* row = FindFailureCode(code);
  // A row without a first line counts as no row: both cases show the bare code.
  if (row == nullptr || row->line1.empty()) {
    return {"Misc Error =  " + std::to_string(code), StageLine(error_stage)};
  }
  switch (row->line2) {
    case SecondLine::kStage:
      return {std::string(row->line1), StageLine(error_stage)};
    case SecondLine::kUnknownFile:
      return {std::string(row->line1), kUnknownFile};
    case SecondLine::kMemoryReport:
      return {std::string(row->line1), MemoryReport(memory)};
    case SecondLine::kEmpty:
      break;
  }
  return {std::string(row->line1), ""};
}

}  // namespace codewash
