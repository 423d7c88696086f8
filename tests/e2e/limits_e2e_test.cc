// The real program at the limits the system sets: few file handles, outputs named by an open
// descriptor, links that loop, folders the user may not change. Each run is in a sandbox, so
// the error log of a failure never reaches the machine's root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/sandbox.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

std::vector<std::string> Environment() { return {"PATH=/usr/bin:/bin", "TZ=UTC", "TERM=dumb"}; }

// Runs `script` under bash in a fresh sandbox whose current folder /work is `work`.
ProcessResult RunInSandbox(const ScratchDir& work, const std::string& script,
                           std::vector<std::string> extra = {}) {
  const Sandbox sandbox;
  std::vector<std::string> options = {"--bind", work.path(), "/work", "--chdir", "/work"};
  options.insert(options.end(), extra.begin(), extra.end());
  return RunWithoutTerminal(sandbox.Command(options, {"/bin/bash", "-c", script}), Environment(),
                            "");
}

// Closes every descriptor the shell inherited beyond the three standard ones, so a limit on
// handles counts only the program's own.
const std::string kOnlyStandardHandles =
    "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; done; ";

class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  }
};

TEST_F(Limits, ABatchTakesNoMoreFilesAtOnceThanTheHandlesLeftAllow) {
  constexpr int kFiles = 1111;
  ScratchDir work;
  work.MakeFolder("in");
  for (int i = 0; i < kFiles; ++i) {
    work.Write("in/f" + std::to_string(i), "@X1Ffile " + std::to_string(i) + "\r\n");
  }
  const ProcessResult run = RunInSandbox(
      work, kOnlyStandardHandles + "ulimit -n 8 && exec /opt/codewash -j8 -d out in/*");
  EXPECT_EQ(run.exit_code, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.err, "");
  int written = 0;
  for (int i = 0; i < kFiles; ++i) {
    written += work.Read("out/f" + std::to_string(i)) == "file " + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(written, kFiles);
}

}  // namespace
}  // namespace codewash
