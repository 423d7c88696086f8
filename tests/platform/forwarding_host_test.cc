#include "platform/forwarding_host.h"

#include <gtest/gtest.h>

#include <mutex>

#include "startup/run_codewash.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// Counts the calls it passes on, each under a lock that a call passed on twice would hold
// twice and hang on.
class CountingHost : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  int calls = 0;

 protected:
  std::unique_lock<std::mutex> Hold() override {
    ++calls;
    return std::unique_lock(mutex_);
  }

 private:
  std::mutex mutex_;
};

// A whole run through the forwarding host leaves what the same run on the host itself
// leaves: every file operation, file, line, tone and frame.
TEST(ForwardingHost, ARunThroughItIsTheRunOnTheHostItWraps) {
  const std::vector<std::string> runs[] = {
      {"IN.PCB;RBLANK"},
      {"NOSUCH"},
      {"-o", "OUT.TXT", "--report", "IN.PCB"},
      {"-j", "1", "-d", "TXT", "IN.PCB", "NOSUCH", "OTHER/IN.PCB"},  // one worker: one order
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    SimHost direct, wrapped;
    for (SimHost* sim : {&direct, &wrapped}) {
      sim->AddFile("IN.PCB", "@X1FHello @USER@\r\n\r\n@CLS@end\r\n");
      sim->AddFile("OTHER/IN.PCB", "other\r\n");
      sim->PressKeyAt(1200);
      sim->errors_to_terminal = true;
    }
    const int code = direct.RunArguments(arguments);
    CountingHost host(wrapped);
    EXPECT_EQ(RunCodewash(host, arguments), code);
    EXPECT_GT(host.calls, 0);
    EXPECT_EQ(wrapped.operations(), direct.operations());
    for (const char* file : {"STRIP.$$$", "OUT.TXT", "TXT/IN.PCB", "\\BRAMBLE.ERR"}) {
      EXPECT_EQ(wrapped.FileText(file), direct.FileText(file)) << file;
    }
    EXPECT_EQ(wrapped.notices(), direct.notices());
    EXPECT_EQ(wrapped.statuses(), direct.statuses());
    EXPECT_EQ(wrapped.tones(), direct.tones());
    EXPECT_EQ(wrapped.frames(), direct.frames());
    EXPECT_EQ(wrapped.RowText(1), direct.RowText(1));
  }
}

}  // namespace
}  // namespace codewash
