// Real failures of the real program, each in a sandbox whose "/" is a scratch folder, so the
// error log never touches the machine's own root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/pty_terminal.h"
#include "e2e/sandbox.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

std::vector<std::string> Environment() {
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  env.push_back("TZ=UTC");
  return env;
}

class RealFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  }
  // Runs the program on `input` as an ordinary user, with a read-only work file in a folder
  // nobody may change: the old file can be neither removed nor opened.
  void StartWithADeniedWorkFile(const std::string& input) {
    sandbox_.work().Write("IN.PCB", input);
    sandbox_.work().Write("Strip.$$$", "old\r\n");
    chmod((sandbox_.work() / "Strip.$$$").c_str(), 0444);
    chmod(sandbox_.work().path().c_str(), 0555);
    std::vector<std::string> options = sandbox_.WithWork();
    options.insert(options.end(), {"--unshare-user", "--uid", "1000", "--gid", "1000"});
    terminal_.Run(sandbox_.Command(options, {"/opt/codewash", "in.pcb"}), Environment());
  }

  // Lets the work file be written, ends the pause with a key and expects a normal end.
  void AllowTheWorkFileAndFinish() {
    chmod((sandbox_.work() / "Strip.$$$").c_str(), 0644);
    terminal_.SendKeys(" ");
    ASSERT_TRUE(terminal_.WaitForText("Done!")) << terminal_.ScreenText();
    const auto exit = terminal_.WaitExit();
    chmod(sandbox_.work().path().c_str(), 0755);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
  }

  Sandbox sandbox_;
  PtyTerminal terminal_;
};

TEST_F(RealFailure, ADeniedWorkFileIsRetriedUntilItIsAllowed) {
  StartWithADeniedWorkFile("one\r\ntwo\r\n");
  ASSERT_TRUE(terminal_.WaitForText("ReTry #1 in 5 Seconds")) << terminal_.ScreenText();
  EXPECT_NE(terminal_.ScreenText().find("Permission denied opening file :"), std::string::npos);
  EXPECT_NE(terminal_.ScreenText().find(" Error ! "), std::string::npos);
  AllowTheWorkFileAndFinish();
  if (HasFatalFailure()) return;
  // The old file could not be removed, so this run's lines follow what it held.
  EXPECT_EQ(sandbox_.work().Read("Strip.$$$"), "old\r\none\r\ntwo\r\n");
  const std::string log = sandbox_.root().Read("BRAMBLE.ERR");
  EXPECT_EQ(log.substr(0, 65), std::string(63, '*') + "\r\n");
  EXPECT_NE(log.find("Bramblekit v1.0\r\n  Permission denied, trying again"), std::string::npos)
      << log;
}

TEST_F(RealFailure, AnArrowKeyEndsOneDenialPauseOnly) {
  StartWithADeniedWorkFile("one\r\n");
  ASSERT_TRUE(terminal_.WaitForText("ReTry #1 in 5 Seconds")) << terminal_.ScreenText();
  // Three bytes, one key: the next pause must still run, to be ended by the next key.
  terminal_.SendKeys("\x1b[A");
  ASSERT_TRUE(terminal_.WaitForText("ReTry #2 in 5 Seconds")) << terminal_.ScreenText();
  AllowTheWorkFileAndFinish();
  if (HasFatalFailure()) return;
  const std::string log = sandbox_.root().Read("BRAMBLE.ERR");
  EXPECT_NE(log.find("(retries made before: 1)"), std::string::npos) << log;
  EXPECT_EQ(log.find("(retries made before: 2)"), std::string::npos) << log;
}

TEST_F(RealFailure, AFullDiskEndsWith61AndKeepsTheLinesWritten) {
  ScratchDir input, out;
  std::string big;
  for (int i = 0; big.size() < 300 * 1024; ++i) {
    big += "@X1FLine " + std::to_string(i) + " of a long bulletin, @USER@.\r\n";
  }
  input.Write("BIG.PCB", big);
  // The whole result, from a run with room enough.
  ScratchDir roomy;
  roomy.Write("BIG.PCB", big);
  ASSERT_EQ(RunWithoutTerminal({CODEWASH_BINARY, "big.pcb"}, Environment(), roomy.path()).exit_code,
            0);
  const std::string whole = roomy.Read("Strip.$$$");

  // A leading "/" is a switch mark, so an absolute name takes two; its case is found anyway.
  terminal_.Run(
      sandbox_.Command({"--size", "65536", "--tmpfs", "/work", "--ro-bind", input.path(), "/in",
                        "--bind", out.path(), "/out", "--chdir", "/work"},
                       {"/bin/sh", "-c",
                        "/opt/codewash //in/big.pcb; echo $? > /out/rc; cp 'Strip.$$$' /out/work"}),
      Environment());
  ASSERT_TRUE(terminal_.WaitForText("Disk full")) << terminal_.ScreenText();
  EXPECT_EQ(terminal_.TextAt(12, 12, 9), "Disk full");
  EXPECT_EQ(terminal_.TextAt(15, 12, 14), "Error Code 0:4");
  terminal_.SendKeys(" ");
  ASSERT_TRUE(terminal_.WaitExit());
  EXPECT_EQ(out.Read("rc"), "61\n");
  const std::string kept = out.Read("work");
  EXPECT_GT(kept.size(), 32u * 1024);
  EXPECT_TRUE(whole.compare(0, kept.size(), kept) == 0) << "not a prefix of the whole result";
  EXPECT_NE(sandbox_.root().Read("BRAMBLE.ERR").find("Disk full\r\n  Error Code 0:4\r\n"),
            std::string::npos);
}

// A file-size limit (ulimit -f, as cron and service managers set one) is a full disk to the
// program: the same code, report and log record, the lines before it kept, the terminal given
// back, where the limit's signal would kill it without a word.
TEST_F(RealFailure, AFileSizeLimitEndsAsAFullDiskDoes) {
  std::string big;
  for (int i = 0; big.size() < 300 * 1024; ++i) big += "Line " + std::to_string(i) + "\r\n";
  for (bool with_terminal : {true, false}) {
    SCOPED_TRACE(with_terminal ? "in a terminal" : "without one");
    Sandbox sandbox;
    ScratchDir out;
    sandbox.work().Write("BIG.PCB", big);
    // 128 blocks: 64 KB in dash's blocks of 512 bytes, 128 KB in those of 1024.
    const std::vector<std::string> argv = sandbox.Command(
        sandbox.WithWork("--bind"), {"/bin/sh", "-c", "ulimit -f 128; exec /opt/codewash big.pcb"});
    std::string err;
    int code = -1;
    if (with_terminal) {
      PtyTerminal terminal;
      terminal.Run(argv, Environment());
      ASSERT_TRUE(terminal.WaitForText("Disk full")) << terminal.ScreenText();
      EXPECT_EQ(terminal.TextAt(12, 12, 9), "Disk full");
      terminal.SendKeys(" ");
      const auto exit = terminal.WaitExit();
      ASSERT_TRUE(exit);
      code = exit->code;
      EXPECT_TRUE(terminal.CursorVisible());
      EXPECT_TRUE(terminal.PenIsDefault());
      EXPECT_EQ(terminal.Modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    } else {
      const ProcessResult result = RunWithoutTerminal(argv, Environment(), out.path());
      code = result.exit_code;
      err = result.err;
      EXPECT_NE(err.find("Disk full"), std::string::npos) << err;
    }
    EXPECT_EQ(code, 61);
    const std::string kept = sandbox.work().Read("Strip.$$$");
    EXPECT_GE(kept.size(), 60u * 1024);
    EXPECT_LT(kept.size(), big.size());
    EXPECT_EQ(big.compare(0, kept.size(), kept), 0) << "not a prefix of the input's lines";
    EXPECT_NE(sandbox.root().Read("BRAMBLE.ERR").find("Disk full\r\n"), std::string::npos);
  }
}

TEST_F(RealFailure, AnUnwritableLogReachesStandardError) {
  sandbox_.work().Write("IN.PCB", "one\r\n");
  ScratchDir out;
  // Nothing can be written but to /out: the work file fails to open, and so does the log.
  std::vector<std::string> options = sandbox_.WithWork("--ro-bind");
  options.insert(options.end(), {"--bind", out.path(), "/out", "--remount-ro", "/"});
  terminal_.Run(sandbox_.Command(options, {"/bin/sh", "-c",
                                           "/opt/codewash in.pcb 2>/out/err; echo $? >/out/rc"}),
                Environment());
  ASSERT_TRUE(terminal_.WaitForText("Path/file access error opening:")) << terminal_.ScreenText();
  EXPECT_EQ(terminal_.TextAt(15, 12, 12), "????????.???");
  terminal_.SendKeys(" ");
  ASSERT_TRUE(terminal_.WaitExit());
  EXPECT_EQ(out.Read("rc"), "75\n");
  EXPECT_TRUE(terminal_.CursorVisible());
  const std::string err = out.Read("err");
  EXPECT_EQ(err.rfind("Codewash: could not write the error log \\BRAMBLE.ERR (path/file access "
                      "error); it would have held:\n" +
                          std::string(63, '*') + "\n",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find(" Bramblekit v1.0\nPath/file access error opening:\n  Error Code 0:4\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(sandbox_.root().Read("BRAMBLE.ERR").empty());
}

// Entries another user plants under the work file's name in a shared folder: the run writes
// its own new file there and creates or changes nothing the entry leads to.
TEST_F(RealFailure, APlantedEntryCannotRedirectTheWorkFile) {
  struct Case {
    const char* what;
    const char* plant;  // shell commands run in the work folder before the run
  };
  const Case cases[] = {
      {"a dangling link", "ln -s /elsewhere/new 'Strip.$$$'"},
      {"a link to a file the runner may only write", "ln -s /elsewhere/writeonly 'Strip.$$$'"},
      {"a link to a file the runner may only read", "ln -s /elsewhere/readable 'Strip.$$$'"},
      {"a hard link", "ln /elsewhere-host/linked 'Strip.$$$'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    ScratchDir elsewhere;
    elsewhere.Write("writeonly", "theirs");
    elsewhere.Write("readable", "theirs");
    elsewhere.Write("linked", "theirs");
    sandbox.work().Write("IN.PCB", "one\r\ntwo\r\n");
    const std::string plant = std::string(c.plant);
    const std::string host_plant = "cd '" + sandbox.work().path() + "' && " +
                                   (plant.find("elsewhere-host") != std::string::npos
                                        ? "ln '" + elsewhere.path() + "/linked' 'Strip.$$$'"
                                        : plant);
    ASSERT_EQ(RunWithoutTerminal({"/bin/sh", "-c", host_plant}, Environment(), "").exit_code, 0);
    // Another user's files: one only others may write, one only others may read.
    for (const char* name : {"writeonly", "readable", "linked"}) {
      ASSERT_EQ(chown((elsewhere / name).c_str(), 2000, 2000), 0);
    }
    chmod((elsewhere / "writeonly").c_str(), 0602);
    chmod((elsewhere / "readable").c_str(), 0644);
    chmod((elsewhere / "linked").c_str(), 0602);
    chmod(elsewhere.path().c_str(), 0777);
    std::vector<std::string> options = sandbox.WithWork();
    options.insert(options.end(), {"--bind", elsewhere.path(), "/elsewhere", "--unshare-user",
                                   "--uid", "1000", "--gid", "1000"});
    std::vector<std::string> argv = sandbox.Command(
        options,
        {"/usr/bin/timeout", std::to_string(kPatience.count()), "/opt/codewash", "in.pcb"});
    argv[0] = "/usr/bin/bwrap";  // started without a search of PATH
    const ProcessResult result = RunWithoutTerminal(argv, Environment(), "");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    struct stat info;
    ASSERT_EQ(lstat((sandbox.work() / "Strip.$$$").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(sandbox.work().Read("Strip.$$$"), "one\r\ntwo\r\n");
    EXPECT_EQ(access((elsewhere / "new").c_str(), F_OK), -1);
    for (const char* name : {"writeonly", "readable", "linked"}) {
      chmod((elsewhere / name).c_str(), 0644);
      EXPECT_EQ(elsewhere.Read(name), "theirs") << name;
    }
  }
}

// A pipe at the error log's place would hold the handler forever: it is treated as a log
// that cannot be written, and the report goes to standard error. A folder under the work
// file's name fails as it always did.
TEST_F(RealFailure, APipeAtTheLogsPlaceDoesNotHoldTheHandler) {
  ASSERT_EQ(mkfifo((sandbox_.root() / "BRAMBLE.ERR").c_str(), 0666), 0);
  sandbox_.work().Write("IN.PCB", "one\r\n");
  ASSERT_EQ(mkdir((sandbox_.work() / "Strip.$$$").c_str(), 0755), 0);
  ScratchDir out;
  std::vector<std::string> options = sandbox_.WithWork();
  options.insert(options.end(), {"--bind", out.path(), "/out"});
  terminal_.Run(sandbox_.Command(options, {"/bin/sh", "-c",
                                           "/opt/codewash in.pcb 2>/out/err; echo $? >/out/rc"}),
                Environment());
  ASSERT_TRUE(terminal_.WaitForText("Path/file access error opening:")) << terminal_.ScreenText();
  terminal_.SendKeys(" ");
  ASSERT_TRUE(terminal_.WaitExit());
  EXPECT_EQ(out.Read("rc"), "75\n");
  EXPECT_EQ(out.Read("err").rfind("Codewash: could not write the error log \\BRAMBLE.ERR", 0), 0u)
      << out.Read("err");
  struct stat info;
  ASSERT_EQ(stat((sandbox_.work() / "Strip.$$$").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// An input that is there but may not be read is a denial, tried again as the work file's is,
// never "Not Found!".
TEST_F(RealFailure, ADeniedInputIsTriedAgainUntilItIsAllowed) {
  sandbox_.work().Write("IN.PCB", "@X1Fone\r\n");
  const std::string input = sandbox_.work() / "IN.PCB";
  // A third user's file, which the sandbox's user may not read.
  ASSERT_EQ(chown(input.c_str(), 2000, 2000), 0);
  ASSERT_EQ(chmod(input.c_str(), 0600), 0);
  std::vector<std::string> options = sandbox_.WithWork();
  options.insert(options.end(), {"--unshare-user", "--uid", "1000", "--gid", "1000"});
  terminal_.Run(sandbox_.Command(options, {"/opt/codewash", "in.pcb"}), Environment());
  ASSERT_TRUE(terminal_.WaitForText("ReTry #1 in 5 Seconds")) << terminal_.ScreenText();
  EXPECT_NE(terminal_.ScreenText().find("Permission denied opening file :"), std::string::npos);
  EXPECT_EQ(terminal_.ScreenText().find("Not Found!"), std::string::npos);
  ASSERT_EQ(chmod(input.c_str(), 0644), 0);
  terminal_.SendKeys(" ");
  ASSERT_TRUE(terminal_.WaitForText("Done!")) << terminal_.ScreenText();
  const auto exit = terminal_.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_EQ(sandbox_.work().Read("Strip.$$$"), "one\r\n");
}

}  // namespace
}  // namespace codewash
