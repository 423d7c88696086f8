// Fails every host file operation of a whole strip run in turn and checks that the program
// ends as it should and that the work file holds a prefix of the full result.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/sim_host.h"
#include "support/source_files.h"

namespace codewash {
namespace {

// Several blocks of input and output, so reads and writes fail in the middle too.
std::string SweepInput() {
  std::string one;
  for (const char* name : {"WELCOME.PCB", "FILES.PCB", "BULLETIN.PCB"}) {
    one += BeforeEndOfFile(ExampleText(name));
  }
  std::string input;
  while (input.size() < 600 * 1024) input += one;
  return input;
}

struct Outcome {
  int exit_code;
  std::string work;
  std::vector<std::string> operations;
  std::vector<std::string> notices;
};

Outcome RunWith(const std::string& input, std::vector<SimHost::Fault> faults) {
  SimHost sim;
  sim.terminal = false;
  sim.AddFile("IN.PCB", input);
  for (SimHost::Fault& fault : faults) sim.AddFault(std::move(fault));
  const int exit_code = sim.RunArguments({"in.pcb;RBLANK"});
  EXPECT_EQ(sim.open_handles(), 0);
  return {exit_code, sim.FileText("Strip.$$$"), sim.operations(), sim.notices()};
}

SimHost::Fault FailOperation(int k, int code) {
  return {.op = SimHost::Op::kAny, .name = "", .code = code, .skip = k - 1, .times = 1};
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0 && part.size() <= whole.size();
}

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = SweepInput();
    clean_ = RunWith(input_, {});
    ASSERT_EQ(clean_.exit_code, 0);
    ASSERT_GT(clean_.operations.size(), 12u);
  }
  // The existence checks absorb their own failures: the input's check and its close, then
  // the work file's check before it is deleted.
  static constexpr int kQuietOperations = 3;
  std::string input_;
  Outcome clean_;
};

TEST_F(FaultSweep, EveryOperationFailingEndsCleanly) {
  const int count = static_cast<int>(clean_.operations.size());
  for (int code : {61, 57, 53}) {
    for (int k = 1; k <= count; ++k) {
      SCOPED_TRACE("code " + std::to_string(code) + " at " + clean_.operations[k - 1]);
      const Outcome outcome = RunWith(input_, {FailOperation(k, code)});
      EXPECT_TRUE(IsPrefix(outcome.work, clean_.work));
      if (k == 1) {
        EXPECT_EQ(outcome.exit_code, 53);  // the input's check fails: not found
      } else if (k <= kQuietOperations) {
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_TRUE(outcome.work == clean_.work);
      } else {
        EXPECT_EQ(outcome.exit_code, code);
      }
    }
  }
}

TEST_F(FaultSweep, ADenialAnywhereIsRetriedAndLosesNothing) {
  const int count = static_cast<int>(clean_.operations.size());
  for (int k = kQuietOperations + 1; k <= count; ++k) {
    SCOPED_TRACE("denied " + clean_.operations[k - 1]);
    const Outcome denied = RunWith(input_, {FailOperation(k, 70)});
    EXPECT_EQ(denied.exit_code, 0);
    EXPECT_TRUE(denied.work == clean_.work);
    // Then fail each of the operations that followed, the handler's own log ones included.
    for (int m = k + 1; m <= static_cast<int>(denied.operations.size()); ++m) {
      SCOPED_TRACE("then 61 at " + denied.operations[m - 1]);
      const Outcome outcome = RunWith(input_, {FailOperation(k, 70), FailOperation(m, 61)});
      EXPECT_TRUE(IsPrefix(outcome.work, clean_.work));
      const std::string& operation = denied.operations[m - 1];
      if (operation.find("BRAMBLE.ERR") != std::string::npos) {
        // The log's trouble never stops the run; what it could not take goes to stderr.
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_TRUE(outcome.work == clean_.work);
        const bool told = std::any_of(
            outcome.notices.begin(), outcome.notices.end(),
            [](const std::string& n) { return n.rfind("Codewash: could not write", 0) == 0; });
        EXPECT_EQ(told, operation.rfind("CLOSE", 0) != 0);
      } else {
        EXPECT_EQ(outcome.exit_code, 61);
      }
    }
  }
}

TEST_F(FaultSweep, AWriteThatFailsPartWayKeepsWhatTheWorkFileTook) {
  // Inside the first block, at its end, in the blocks after, and in the last one.
  for (std::size_t room : {std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                           std::size_t{65537}, std::size_t{100000}, clean_.work.size() - 1}) {
    for (int code : {61, 57, 70}) {
      SCOPED_TRACE("code " + std::to_string(code) + " after " + std::to_string(room));
      const Outcome outcome = RunWith(
          input_,
          {{.op = SimHost::Op::kWrite, .name = "Strip.$$$", .code = code, .after_bytes = room}});
      EXPECT_EQ(outcome.exit_code, code);
      EXPECT_TRUE(outcome.work == clean_.work.substr(0, room));
    }
  }
}

}  // namespace
}  // namespace codewash
