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
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks need spare handles (a pipe to test memory with).
  GTEST_SKIP() << "a handle limit and the sanitizers do not mix";
#endif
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

// A file the user may write in a folder only another user may change: written at once, as
// sort -o writes one, through a temporary elsewhere; a failed run leaves the old bytes.
TEST_F(Limits, AWritableOutputInAFolderNotOursIsWrittenInPlace) {
  struct Row {
    const char* input;
    const char* expected_out;
  };
  for (const Row& row : {Row{"in.pcb", "rc=0\n"}, Row{"bad.pcb", "rc=5\n"}}) {
    SCOPED_TRACE(row.input);
    ScratchDir work;
    work.Write("in.pcb", "@X0FHello\r\n");
    work.Write("bad.pcb", "line one\r\nabcdef@POS:2@x\r\n");
    work.MakeFolder("theirs");
    work.Write("theirs/out.txt", "OLD\r\n");
    // A third user's, which the sandbox's user counts as nobody's.
    ASSERT_EQ(chown((work / "theirs/out.txt").c_str(), 2000, 2000), 0);
    ASSERT_EQ(chmod((work / "theirs/out.txt").c_str(), 0666), 0);
    ASSERT_EQ(chown((work / "theirs").c_str(), 2000, 2000), 0);
    ASSERT_EQ(chmod((work / "theirs").c_str(), 0755), 0);
    struct stat before;
    ASSERT_EQ(stat((work / "theirs/out.txt").c_str(), &before), 0);
    const ProcessResult run =
        RunInSandbox(work,
                     std::string("/opt/codewash -o theirs/out.txt ") + row.input +
                         " 2>/dev/null; echo rc=$?; ls -A /tmp theirs",
                     {"--unshare-user", "--uid", "1000", "--gid", "1000"});
    EXPECT_EQ(run.out, std::string(row.expected_out) + "/tmp:\n\ntheirs:\nout.txt\n");
    EXPECT_EQ(work.Read("theirs/out.txt"),
              row.input == std::string("in.pcb") ? "Hello\r\n" : "OLD\r\n");
    struct stat after;
    ASSERT_EQ(stat((work / "theirs/out.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 2000u);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

}  // namespace
}  // namespace codewash
