// The real program as a stage of a script: standard input, many files in one call, and the
// lines that name a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/sandbox.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

const std::string kInput = "@X1FHello @USER@\r\n\xCD\xCD\r\n\r\nend\r\n";
const std::string kPlain = "Hello Tobin Vale\r\n\xCD\xCD\r\n\r\nend\r\n";

// In a sandbox whose "/" is a scratch folder: the failing runs write their error log there,
// never into the machine's own root.
ProcessResult Codewash(const std::vector<std::string>& arguments, const ScratchDir& dir,
                       const std::string* input = nullptr) {
  const Sandbox sandbox;
  std::vector<std::string> command = {"/opt/codewash"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunWithoutTerminal(
      sandbox.Command({"--bind", dir.path(), "/work", "--chdir", "/work"}, command),
      {"PATH=/usr/bin:/bin", "TZ=UTC"}, "", input);
}

TEST(Pipeline, StandardInputToStandardOutput) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir dir;
  const ProcessResult run = Codewash({"-o", "-", "-"}, dir, &kInput);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kPlain);
  EXPECT_EQ(run.err, "");

  // Option words on the dash, and a file really named "-" as ./-.
  const std::string rblank = "-;RBLANK";
  EXPECT_EQ(Codewash({"--output", "out.txt", rblank}, dir, &kInput).exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "Hello Tobin Vale\r\n\xCD\xCD\r\nend\r\n");
  dir.Write("-", "@X0Ffile\r\n");
  EXPECT_EQ(Codewash({"-o", "-", "./-"}, dir, &kInput).out, "file\r\n");

  const ProcessResult missing = Codewash({"-o", "out.txt"}, dir, &kInput);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err, "codewash: no input file; give - for standard input\n");
}

TEST(Pipeline, ManyFilesInOneCall) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir dir;
  dir.MakeFolder("gen");
  dir.Write("gen/BLT1", kInput);
  dir.Write("gen/BLT2", "abcdef@POS:2@x\r\n");  // a position left of its column: code 5
  dir.Write("gen/BLT3", "unix\nabcdef@POS:2@x\n");
  dir.Write("gen/welcome", "@X0Fwelcome\r\n");
  const ProcessResult run =
      Codewash({"-d", "out", "gen/BLT1", "gen/BLT2", "gen/BLT3", "gen/welcome"}, dir);
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "codewash: gen/BLT2: position code @POS:2@ stands left of its column\n"
            "codewash: gen/BLT3: position code @POS:2@ stands left of its column (LF line ends? "
            "try --lf)\n");
  EXPECT_EQ(dir.Read("out/BLT1"), kPlain);
  EXPECT_EQ(dir.Read("out/welcome"), "welcome\r\n");
  const ProcessResult alone = Codewash({"-o", "-", "gen/BLT1"}, dir);
  EXPECT_EQ(alone.out, dir.Read("out/BLT1"));
  EXPECT_EQ(dir.Read("Strip.$$$"), "");
}

// find -print0 | codewash -0 --files-from=- -d out: the names come on standard input, and an
// output already there in other letter case is the one replaced, as for a run of its own.
TEST(Pipeline, ManyFilesListedOnStandardInput) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir dir;
  dir.MakeFolder("gen");
  dir.MakeFolder("out");
  dir.Write("gen/BLT1", kInput);
  dir.Write("gen/news", "@X0Fnews\r\n");
  dir.Write("gen/two words", "@CLS@two\r\n");
  dir.Write("out/Blt1", "yesterday's\r\n");
  const std::string list("gen/BLT1\0gen/news;UPCASE\0gen/two words\0", 39);
  const ProcessResult run = Codewash({"-0", "--files-from=-", "-d", "out"}, dir, &list);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("out/Blt1"), kPlain);
  EXPECT_EQ(dir.Read("out/BLT1"), "");
  EXPECT_EQ(dir.Read("out/news"), "NEWS\r\n");
  EXPECT_EQ(dir.Read("out/two words"), "two\r\n");
}

// More files than the batch plans at once, listed in a file out of order: the failures
// come in the list's order, a name equal ignoring case to one far before it is refused, and
// into a folder that holds a name in other letter case that file is the one replaced.
TEST(Pipeline, AListLongerThanTheBatchPlansAtOnce) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir dir;
  dir.MakeFolder("gen");
  dir.MakeFolder("other");
  constexpr int kFiles = 3000;
  std::string list, expected_err;
  for (int n = 0; n < kFiles; ++n) {
    const int i = (n * 7919) % kFiles;  // every number once, out of order
    const std::string name = "gen/f" + std::to_string(i);
    if (i % 1000 == 999) {
      expected_err += "codewash: " + name + ": no such file\n";
    } else {
      dir.Write(name, "@X0F" + std::to_string(i) + "\r\n");
    }
    list += name + '\n';
    if (n == 2900) {
      list += "other/F0\n";  // f0 came first of all
      expected_err += "codewash: other/F0: refused: an earlier input has the same file name\n";
    }
  }
  dir.Write("other/F0", "@X0Fanother\r\n");
  dir.Write("list", list);
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    if (full) {
      std::filesystem::remove(dir / "out/f1");
      dir.Write("out/F1", "yesterday's\r\n");
    }
    const ProcessResult run = Codewash({"--files-from=list", "-d", "out"}, dir);
    EXPECT_EQ(run.exit_code, 53);
    EXPECT_EQ(run.err, expected_err);
    EXPECT_EQ(dir.Read("out/f0"), "0\r\n");
    EXPECT_EQ(dir.Read("out/F0"), "");
    EXPECT_EQ(dir.Read("out/f2998"), "2998\r\n");
    EXPECT_EQ(dir.Read(full ? "out/F1" : "out/f1"), "1\r\n");
    EXPECT_EQ(dir.Read(full ? "out/f1" : "out/F1"), "");
  }
  // An empty list, and one that is a folder.
  dir.Write("empty", "");
  EXPECT_EQ(Codewash({"--files-from=empty", "-d", "new"}, dir).exit_code, 0);
  const ProcessResult folder = Codewash({"--files-from=gen", "-d", "new", "other/F0"}, dir);
  EXPECT_NE(folder.exit_code, 0);
  EXPECT_TRUE(folder.err.starts_with("codewash: gen: cannot read the list of files: "))
      << folder.err;
  EXPECT_EQ(dir.Read("new/F0"), "");
}

TEST(Pipeline, AFailureWithoutTheScreenNamesTheFile) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  ScratchDir dir;
  dir.Write("in.pcb", kInput);
  const ProcessResult run = Codewash({"-q", "-o", "nosuch/x.txt", "in.pcb"}, dir);
  EXPECT_EQ(run.exit_code, 76);  // path not found: 53 would say the input was not found
  // -q: the one line, not the screen's report with its "????????.???".
  EXPECT_EQ(run.err, "codewash: nosuch/x.txt: cannot create: no such folder\n");
}

}  // namespace
}  // namespace codewash
