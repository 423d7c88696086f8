#pragma once

#include <string>
#include <vector>

#include "codes/line_context.h"
#include "platform/host.h"
#include "runtime/run.h"

namespace codewash {

/// The host's date, time and environment, asked on each line that needs them.
class HostReadingSource final : public ReadingSource {
 public:
  explicit HostReadingSource(Host& host) : host_(host) {}
  std::string Date() override { return host_.Date(); }
  std::string Time() override { return host_.Time(); }
  std::vector<std::string> Environment() override { return host_.Environment(); }

 private:
  Host& host_;
};

/// A line context that asks `host` for the readings; failures are handed back. Built from a
/// run, it takes the run's line options as well.
class HostLineContext : public LineContext {
 public:
  explicit HostLineContext(Host& host) : source_(host) { source = &source_; }
  explicit HostLineContext(const Run& run) : HostLineContext(run.host) {
    all_codes = run.options.all_codes;
    keep_macros = run.options.macros != MacroMode::kSample;
    lf_ends_line = run.options.lf_ends_line;
  }
  HostLineContext(const HostLineContext&) = delete;
  HostLineContext& operator=(const HostLineContext&) = delete;

 private:
  HostReadingSource source_;
};

}  // namespace codewash
