// Outputs named with -o on the real program: what stands under the name decides how it is
// written, a failed run changes nothing, and a closed output ends the run cleanly. Each run
// is in a sandbox, so the error log of a failure never reaches the machine's root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/sandbox.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

// Runs /opt/codewash inside a bubblewrap sandbox on a scratch folder and judges each run by its
// exit code, its error text and a comparison of the folder before and after. The first test is a
// table: each row prepares the folder, gives a command line and lists the entries that may change;
// whatever else differs fails the row. Two tests then close standard output, once before the start
// and once by a reader that quits. The last one points the report at files of the run through
// links and expects a refusal. Folders must be set up before the first snapshot, since that is the
// baseline.
const std::string kInput = "@X0FHello\r\nplain\r\n";
const std::string kPlain = "Hello\r\nplain\r\n";
// A position code left of its column fails the run after its first line.
const std::string kFailing = "line one\r\nabcdef@POS:2@x\r\n";
constexpr int kFailingCode = 5;

// Everything about one directory entry that a run could change.
std::string Describe(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link replaced by a regular file shows up as a change even
  // when the bytes read through it are the same.
  if (lstat(path.c_str(), &info) != 0) return "missing";
  std::string text = "mode " + std::to_string(info.st_mode) + " ";
  if (S_ISLNK(info.st_mode))
    return text + "link to " + std::filesystem::read_symlink(path).string();
  if (S_ISCHR(info.st_mode)) {
    return text + "device " + std::to_string(major(info.st_rdev)) + "," +
           std::to_string(minor(info.st_rdev));
  }
  // Folders and FIFOs stop here. Opening a FIFO for reading would block until a writer came, and
  // for a folder this means that changes inside it don't show.
  if (!S_ISREG(info.st_mode)) return text;
  std::string content;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
    fclose(file);
  }
  return text + "bytes " + content;
}

// Maps each name directly in the folder to its description. It does not descend into subfolders,
// so a test that cares about a file deeper down has to read it itself. The map also removes the
// dependence on the iterator's unspecified order.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    entries[entry.path().filename().string()] = Describe(entry.path().string());
  }
  return entries;
}

// Returns type and permission bits together, so comparing with S_IFREG | 0604 also proves that the
// entry is a regular file and not a link. A missing entry gives 0, which equals no real mode.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

std::vector<std::string> Environment() { return {"PATH=/usr/bin:/bin", "TZ=UTC", "TERM=dumb"}; }

// Runs `script` in a fresh sandbox whose /work is `work` (devices allowed there), with
// umask 027 so that a new file's mode is known.
ProcessResult RunInSandbox(const ScratchDir& work, const std::string& script) {
  const Sandbox sandbox;
  return RunWithoutTerminal(
      sandbox.Command({"--dev-bind", work.path(), "/work", "--chdir", "/work"},
                      {"/bin/bash", "-c", "umask 027; " + script}),
      Environment(), "");
}

TEST(OutputTarget, WhatStandsUnderTheNameDecidesHowItIsWritten) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  struct Row {
    const char* what;
    // Called on the host before the sandbox starts, after in.pcb and bad.pcb have been written.
    std::function<void(const ScratchDir&)> make;  // what stands under the name before
    // Bash parses this, so a row may add redirections or further commands. The FIFO row runs the
    // program in the background while cat reads, then ends with "wait $!" so that the program's
    // exit code is reported and not cat's; the timeout keeps cat from waiting forever if nobody
    // opens the FIFO to write.
    std::string command;                          // after "/opt/codewash "
    int exit_code;
    // These names are left out of the comparison on both sides, so being listed doesn't prove that
    // an entry changed; `check` has to look at its content.
    std::set<std::string> changed;  // the only entries the run may change
    std::function<void(const ScratchDir&, const ProcessResult&)> check;
    bool needs_root = false;
  };
  const auto old_file = [](const char* name) {
    // Captures just the pointer, so the name must outlive `rows`. Literals do, and `longest` does
    // because it is declared before the table.
    return [name](const ScratchDir& dir) {
      dir.Write(name, "OLD\r\n");
      // 0604 is deliberately unlike 0640, the mode a new file gets under umask 027, so a kept mode
      // can be told from a fresh one. chmod sets it exactly, whatever the umask of the test
      // process.
      chmod((dir / name).c_str(), 0604);
    };
  };
  const auto says_unchanged = [](const char* name) {
    // Searches for the line instead of comparing all of the error text, because the failure itself
    // may be reported there too. The name is the one typed after -o: for a link, the link's and
    // not its target's.
    return [name](const ScratchDir&, const ProcessResult& run) {
      EXPECT_NE(run.err.find(std::string("codewash: ") + name + ": output not changed"),
                std::string::npos)
          << run.err;
    };
  };
  // As long as a file name may be: the temporary beside it still needs room for its suffix.
  const std::string longest = std::string(251, 'n') + ".txt";
  const std::vector<Row> rows = {
      {"a regular file is replaced and keeps its mode",
       old_file("out.txt"),
       "-o out.txt in.pcb",
       0,
       {"out.txt"},
       [](const ScratchDir& dir, const ProcessResult& run) {
         EXPECT_EQ(dir.Read("out.txt"), kPlain);
         EXPECT_EQ(ModeOf(dir / "out.txt"), S_IFREG | 0604);
         EXPECT_EQ(run.err, "");
       }},
      {"a regular file keeps its old bytes when the run fails",
       old_file("out.txt"),
       "-o out.txt bad.pcb",
       kFailingCode,
       {},
       says_unchanged("out.txt")},
      {"a name in other letter case replaces the file there, read once for both steps",
       old_file("Out.Txt"),
       "-o OUT.TXT in.pcb",
       0,
       {"Out.Txt"},
       [](const ScratchDir& dir, const ProcessResult& run) {
         // The entry keeps its spelling on disk. Had the run made a separate OUT.TXT, that name
         // would be an extra entry in the later snapshot and fail the row.
         EXPECT_EQ(dir.Read("Out.Txt"), kPlain);
         EXPECT_EQ(ModeOf(dir / "Out.Txt"), S_IFREG | 0604);
         EXPECT_EQ(run.err, "");
       }},
      {"a missing name is made with the umask's mode",
       [](const ScratchDir&) {},
       "-o new.txt in.pcb",
       0,
       {"new.txt"},
       [](const ScratchDir& dir, const ProcessResult&) {
         EXPECT_EQ(dir.Read("new.txt"), kPlain);
         // 0666 with the bits of umask 027 removed is 0640.
         EXPECT_EQ(ModeOf(dir / "new.txt"), S_IFREG | 0640);
       }},
      {"a missing name is not made when the run fails",
       [](const ScratchDir&) {},
       "-o new.txt bad.pcb",
       kFailingCode,
       {},
       says_unchanged("new.txt")},
      {"a link is followed and stays a link",
       [&](const ScratchDir& dir) {
         old_file("real.txt")(dir);
         // The target is relative, so the link resolves both in the scratch folder outside and
         // under /work in the sandbox.
         symlink("real.txt", (dir / "link.txt").c_str());
       },
       "-o link.txt in.pcb",
       0,
       {"real.txt"},
       [](const ScratchDir& dir, const ProcessResult&) {
         EXPECT_EQ(dir.Read("real.txt"), kPlain);
         EXPECT_EQ(ModeOf(dir / "real.txt"), S_IFREG | 0604);
       }},
      {"a link's file keeps its old bytes when the run fails",
       [&](const ScratchDir& dir) {
         old_file("real.txt")(dir);
         symlink("real.txt", (dir / "link.txt").c_str());
       },
       "-o link.txt bad.pcb",
       kFailingCode,
       {},
       says_unchanged("link.txt")},
      {"a dangling link makes the file it points to",
       [](const ScratchDir& dir) { symlink("made.txt", (dir / "dangling.txt").c_str()); },
       "-o dangling.txt in.pcb",
       0,
       {"made.txt"},
       [](const ScratchDir& dir, const ProcessResult&) {
         EXPECT_EQ(dir.Read("made.txt"), kPlain);
       }},
      {"a FIFO is streamed into and stays a FIFO",
       [](const ScratchDir& dir) { mkfifo((dir / "fifo").c_str(), 0644); },
       "-o fifo in.pcb & timeout 20 cat fifo > got; wait $!",
       0,
       {"got"},
       [](const ScratchDir& dir, const ProcessResult&) { EXPECT_EQ(dir.Read("got"), kPlain); }},
      {"a device node is written as it is",
       [](const ScratchDir& dir) {
         // Major 1, minor 3 is the null device on Linux. The text written there can't be read
         // back, so the row rests on the exit code and on the snapshot, which shows the same node
         // with the same numbers. A failed ASSERT leaves this lambda, not the whole test.
         ASSERT_EQ(mknod((dir / "nul").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
       },
       "-o nul in.pcb",
       0,
       {},
       [](const ScratchDir&, const ProcessResult&) {},
       true},
      {"the input itself is read to its end before it is replaced",
       [](const ScratchDir&) {},
       "-o in.pcb in.pcb",
       0,
       {"in.pcb"},
       [](const ScratchDir& dir, const ProcessResult&) { EXPECT_EQ(dir.Read("in.pcb"), kPlain); }},
      {"the input reached through a link is replaced too",
       [](const ScratchDir& dir) { symlink("in.pcb", (dir / "self.lnk").c_str()); },
       "-o self.lnk in.pcb",
       0,
       {"in.pcb"},
       [](const ScratchDir& dir, const ProcessResult&) { EXPECT_EQ(dir.Read("in.pcb"), kPlain); }},
      {"a name of 255 bytes is written beside a temporary of a shorter name",
       old_file(longest.c_str()),
       "-o " + longest + " in.pcb",
       0,
       {longest},
       [&](const ScratchDir& dir, const ProcessResult& run) {
         EXPECT_EQ(dir.Read(longest), kPlain);
         EXPECT_EQ(run.err, "");
       }},
      {"a missing folder is a path not found that names the output",
       [](const ScratchDir&) {},
       "-o nodir/out.txt in.pcb",
       76,
       {},
       [](const ScratchDir&, const ProcessResult& run) {
         EXPECT_NE(run.err.find("codewash: nodir/out.txt: cannot create: no such folder"),
                   std::string::npos)
             << run.err;
       }},
      {"a name for standard output into a pipe writes through the descriptor",
       [](const ScratchDir&) {},
       "-o /dev/stdout in.pcb",
       0,
       {},
       [](const ScratchDir&, const ProcessResult& run) { EXPECT_EQ(run.out, kPlain); }},
      {"so does /dev/fd/N",
       [](const ScratchDir&) {},
       "-o /dev/fd/1 in.pcb",
       0,
       {},
       [](const ScratchDir&, const ProcessResult& run) { EXPECT_EQ(run.out, kPlain); }},
      {"and /proc/self/fd/N, here appending to a file as the shell opened it",
       [](const ScratchDir& dir) { dir.Write("log.txt", "OLD\r\n"); },
       "-o /proc/self/fd/5 in.pcb 5>>log.txt",
       0,
       {"log.txt"},
       [](const ScratchDir& dir, const ProcessResult&) {
         // The shell opened descriptor 5 with >>, so the old line must still come first. Opening
         // the file afresh with truncation would lose it.
         EXPECT_EQ(dir.Read("log.txt"), "OLD\r\n" + kPlain);
       }},
      {"a loop of links is named as one",
       [](const ScratchDir& dir) {
         // symlink doesn't require its target to exist, so the first half of the loop can be made
         // before the second.
         symlink("loop.b", (dir / "loop.a").c_str());
         symlink("loop.a", (dir / "loop.b").c_str());
       },
       "-o loop.a in.pcb",
       76,
       {},
       [](const ScratchDir&, const ProcessResult& run) {
         EXPECT_NE(run.err.find("codewash: loop.a: cannot create: too many levels of links"),
                   std::string::npos)
             << run.err;
       }},
      {"a folder as the output is named as one",
       [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "sub"); },
       "-o sub in.pcb",
       75,
       {},
       [](const ScratchDir&, const ProcessResult& run) {
         EXPECT_NE(run.err.find("codewash: sub: cannot create: is a folder\n"), std::string::npos)
             << run.err;
       }},
      {"and as the input, alone or among a batch's",
       [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "sub"); },
       "-o - sub; echo \"rc $?\" >&2; /opt/codewash -d out in.pcb sub",
       53,
       {"out", "out/IN.PCB"},
       [](const ScratchDir&, const ProcessResult& run) {
         // The script runs the program twice, and its own exit code covers the second run; the
         // first run's code is therefore echoed into the error text as "rc 53".
         const std::size_t alone = run.err.find("codewash: sub: is a folder\nrc 53\n");
         // Must stop here on failure: npos + 1 wraps to 0, and the search below would then start
         // from the beginning and could accept a single message as both.
         ASSERT_NE(alone, std::string::npos) << run.err;
         EXPECT_NE(run.err.find("codewash: sub: is a folder", alone + 1), std::string::npos)
             << run.err;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.needs_root && geteuid() != 0) continue;  // mknod needs root
    ScratchDir work;
    work.Write("in.pcb", kInput);
    work.Write("bad.pcb", kFailing);
    row.make(work);
    // Taken after `make`, so that the row's own preparation doesn't count as a change.
    const std::map<std::string, std::string> before = Snapshot(work);
    const ProcessResult run = RunInSandbox(work, "/opt/codewash " + row.command);
    EXPECT_EQ(run.exit_code, row.exit_code) << run.err;
    std::map<std::string, std::string> after = Snapshot(work);
    for (const std::string& name : row.changed) after.erase(name);
    std::map<std::string, std::string> expected = before;
    // Erasing a name that isn't there does nothing, so a file the run creates, such as new.txt,
    // needs no special case: it is missing from `before` and erased from `after`.
    for (const std::string& name : row.changed) expected.erase(name);
    // No temporary is left, and nothing but the target changed.
    EXPECT_EQ(after, expected);
    row.check(work, run);
  }
}

TEST(OutputTarget, AClosedStandardOutputFailsInsteadOfLosingTheText) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir work;
  work.Write("in.pcb", kInput);
  // ">&-" starts the program with no descriptor 1 at all, and exec puts it in the shell's place,
  // so the exit code is its own.
  const ProcessResult run = RunInSandbox(work, "exec /opt/codewash -o - in.pcb >&-");
  // 141 is 128 + 13, the status shells report for a process ended by SIGPIPE.
  EXPECT_EQ(run.exit_code, 141);
  EXPECT_EQ(run.err, "codewash: standard output is closed: the text was not all written\n");
}

TEST(OutputTarget, AReaderThatWentAwayEndsTheRunAsAFilter) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir work;
  // More than a pipe holds, so the writes must meet the closed end.
  std::string big;
  while (big.size() < 1024 * 1024) big += "@X0Fa line of text that goes nowhere\r\n";
  // Each line is 38 bytes, or 34 without its colour code, so well over 900,000 bytes of text go
  // out, against the 64 KiB a Linux pipe holds by default.
  work.Write("big.pcb", big);
  // Made here and not through RunInSandbox because its root is read after the run, for the error
  // log.
  const Sandbox sandbox;
  // An ignored SIGPIPE stays ignored in the programs bash starts, so a write to the closed pipe
  // can return an error instead of killing the writer. `true` reads nothing and exits at once.
  // PIPESTATUS[0] is the program's status, which the pipeline's own would hide behind that of
  // `true`; it goes to a file, so the script itself ends with 0.
  const ProcessResult run = RunWithoutTerminal(
      sandbox.Command(
          {"--bind", work.path(), "/work", "--chdir", "/work"},
          {"/bin/bash", "-c",
           "trap '' PIPE; /opt/codewash -o - big.pcb 2> err | true; echo ${PIPESTATUS[0]} > rc"}),
      Environment(), "");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(work.Read("rc"), "141\n");
  EXPECT_EQ(work.Read("err"),
            "codewash: standard output is closed: the text was not all written\n");
  // Not a device fault: nothing for the error log.
  EXPECT_EQ(sandbox.root().Read("BRAMBLE.ERR"), "");
}

TEST(OutputTarget, AReportFileReachingAFileOfTheRunByALinkIsRefused) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  struct Row {
    // Makes the link that the report option names. The one to "../work/txt/in.pcb" leaves the
    // folder and comes back in, which works because the scratch folder is mounted as /work in the
    // sandbox.
    std::function<void(const ScratchDir&)> make;
    const char* options;  // before the input
    // The whole error text, compared exactly, so a second message would fail the row as well.
    const char* line;
  };
  const Row rows[] = {
      {[](const ScratchDir& dir) { symlink("in.pcb", (dir / "r.lnk").c_str()); }, "--report=r.lnk",
       "codewash: r.lnk: refused: the report would replace the input IN.PCB\n"},
      {[](const ScratchDir& dir) { link((dir / "out.txt").c_str(), (dir / "hard").c_str()); },
       "--report=hard -o out.txt",
       "codewash: hard: refused: the report would replace the output out.txt\n"},
      {[](const ScratchDir& dir) { symlink("Strip.$$$", (dir / "w.lnk").c_str()); },
       "--report=w.lnk",
       "codewash: w.lnk: refused: the report would replace the work file Strip.$$$\n"},
      {[](const ScratchDir& dir) { symlink("../work/txt/in.pcb", (dir / "d.lnk").c_str()); },
       "--report=d.lnk -d txt",
       "codewash: d.lnk: refused: the report would replace the output txt/in.pcb\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    ScratchDir work;
    work.Write("in.pcb", kInput);
    work.Write("out.txt", "OLD\r\n");
    work.Write("Strip.$$$", "OLD\r\n");
    mkdir((work / "txt").c_str(), 0755);
    work.Write("txt/in.pcb", "OLD\r\n");
    // Has to follow the writes above: a hard link can't be made to an out.txt that doesn't exist
    // yet.
    row.make(work);
    const std::map<std::string, std::string> before = Snapshot(work);
    const ProcessResult run =
        RunInSandbox(work, std::string("/opt/codewash ") + row.options + " in.pcb");
    EXPECT_EQ(run.exit_code, 58);
    EXPECT_EQ(run.err, row.line);
    EXPECT_EQ(Snapshot(work), before);
    // The snapshot shows the folder txt by its mode alone, so the output inside it is checked
    // separately.
    EXPECT_EQ(work.Read("txt/in.pcb"), "OLD\r\n");
  }
}

}  // namespace
}  // namespace codewash
