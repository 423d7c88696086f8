#include "platform/posix/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/files_cases.h"
#include "platform/posix/temporaries.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

class PosixFilesTest : public HostFilesTest<PosixFiles> {};

TEST_F(PosixFilesTest, FailuresCarryTheProgramsCodes) {
  ExpectCodes(kFailingFileCalls);
  const FileCallCase kPosixOnly[] = {
      // A missing folder: the file is not found (Windows says the path is not).
      {FileCallCase::kOpenForReading, "NOWHERE\\BLT1.TXT", 53},
      {FileCallCase::kCheckReadable, "NOWHERE\\BLT1.TXT", 53},
      // A name too long (wine, which the Windows tests run under, says 2 for it).
      {FileCallCase::kOpenForReading, std::string(300, 'X'), 64},
  };
  ExpectCodes(kPosixOnly);
}

TEST_F(PosixFilesTest, ReadsAnExistingFileByItsDosName) {
  EXPECT_EQ(ReadAll(Dos("GEN\\BLT1.TXT")), kBlt1);
}

TEST_F(PosixFilesTest, AppendingCreatesTheNameAsGivenAndAddsAtTheEnd) {
  for (const std::string text : {"first\r\n", "second\r\n"}) {
    FileHandle file = -1;
    ASSERT_EQ(files_.OpenForAppending(Dos("GEN\\Strip.$$$"), &file), 0);
    std::size_t written = 0;
    EXPECT_EQ(files_.Write(file, text.data(), text.size(), &written), 0);
    EXPECT_EQ(written, text.size());
    EXPECT_EQ(files_.Close(file), 0);
  }
  EXPECT_EQ(dir_.Read("Gen/Strip.$$$"), "first\r\nsecond\r\n");
  // The second open found the same file under the DOS spelling.
  FileHandle file = -1;
  ASSERT_EQ(files_.OpenForAppending(Dos("GEN\\STRIP.$$$"), &file), 0);
  EXPECT_EQ(files_.Close(file), 0);
  EXPECT_EQ(access((dir_ / "Gen/STRIP.$$$").c_str(), F_OK), -1);
}

TEST_F(PosixFilesTest, WritingToAFullDeviceIsDiskFull) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // Opened directly: the program's own appending opens take regular files only.
  const FileHandle file = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(file, 0);
  std::size_t written = 9;
  EXPECT_EQ(files_.Write(file, "abc", 3, &written), 61);
  EXPECT_EQ(written, 0u);
  files_.Close(file);
}

TEST_F(PosixFilesTest, DeleteRemovesTheFileFoundByItsDosName) {
  EXPECT_EQ(files_.Delete(Dos("GEN\\BLT1.TXT")), 0);
  EXPECT_EQ(access((dir_ / "Gen/Blt1.Txt").c_str(), F_OK), -1);
}

TEST_F(PosixFilesTest, SameFileComparesTheFilesNotTheNames) {
  ASSERT_EQ(link((dir_ / "Gen/Blt1.Txt").c_str(), (dir_ / "Linked").c_str()), 0);
  dir_.Write("Other", kBlt1);
  ExpectSameFiles();
}

TEST_F(PosixFilesTest, MoveAsideTakesAFreshNameAndClobbersNothing) {
  dir_.Write("Strip.$$$", "work");
  dir_.Write("Strip.$$$.ASIDE1", "older");
  std::string aside;
  ASSERT_EQ(files_.MoveAside(Dos("STRIP.$$$"), &aside), 0);
  EXPECT_EQ(aside, dir_ / "Strip.$$$.ASIDE2");
  EXPECT_EQ(ReadAll(aside), "work");
  EXPECT_EQ(dir_.Read("Strip.$$$.ASIDE1"), "older");
  EXPECT_EQ(access((dir_ / "Strip.$$$").c_str(), F_OK), -1);
  EXPECT_EQ(files_.MoveAside(Dos("STRIP.$$$"), &aside), 53);
}

// Planted entries under the work file's name: whatever they are, the new file is made in this
// folder and nothing the entry led to is created or changed.
TEST_F(PosixFilesTest, CreatingNeverWritesThroughWhatStandsUnderTheName) {
  dir_.MakeFolder("Elsewhere");
  dir_.Write("Elsewhere/Readable", "theirs");
  dir_.Write("Elsewhere/WriteOnly", "theirs");
  chmod((dir_ / "Elsewhere/WriteOnly").c_str(), 0200);
  dir_.Write("Elsewhere/Linked", "theirs");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  };
  const std::string elsewhere = dir_ / "Elsewhere";
  const Case cases[] = {
      {"nothing", [](const std::string&) {}},
      {"an old work file", [](const std::string& at) { ::close(::creat(at.c_str(), 0644)); }},
      {"a dangling link",
       [&](const std::string& at) {
         ASSERT_EQ(symlink((elsewhere + "/New").c_str(), at.c_str()), 0);
       }},
      {"a link to a write-only file",
       [&](const std::string& at) {
         ASSERT_EQ(symlink((elsewhere + "/WriteOnly").c_str(), at.c_str()), 0);
       }},
      {"a link to a readable file",
       [&](const std::string& at) {
         ASSERT_EQ(symlink((elsewhere + "/Readable").c_str(), at.c_str()), 0);
       }},
      {"a hard link",
       [&](const std::string& at) {
         ASSERT_EQ(link((elsewhere + "/Linked").c_str(), at.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = dir_ / "Strip.$$$";
    ::unlink(at.c_str());
    c.plant(at);
    FileHandle file = -1;
    ASSERT_EQ(files_.CreateForAppending(at, &file), 0);
    std::size_t written = 0;
    EXPECT_EQ(files_.Write(file, "ours", 4, &written), 0);
    EXPECT_EQ(files_.Close(file), 0);
    struct stat info;
    ASSERT_EQ(lstat(at.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(dir_.Read("Strip.$$$"), "ours");
    EXPECT_EQ(access((elsewhere + "/New").c_str(), F_OK), -1);
    EXPECT_EQ(dir_.Read("Elsewhere/Readable"), "theirs");
    EXPECT_EQ(dir_.Read("Elsewhere/Linked"), "theirs");
    chmod((dir_ / "Elsewhere/WriteOnly").c_str(), 0600);
    EXPECT_EQ(dir_.Read("Elsewhere/WriteOnly"), "theirs");
    chmod((dir_ / "Elsewhere/WriteOnly").c_str(), 0200);
  }
  const std::string folder = dir_ / "Gen";
  FileHandle file = -1;
  EXPECT_EQ(files_.CreateForAppending(folder, &file), 75);  // a folder fails, as before
  EXPECT_EQ(file, -1);
}

// A pipe nobody reads and a device cannot hold up an appending open: they are refused. The
// check for reading only looks at a pipe, so its writer's bytes are still there afterwards.
TEST_F(PosixFilesTest, PipesAndDevicesNeverHoldTheProgramUp) {
  const std::string fifo = dir_ / "Pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FileHandle file = -1;
  EXPECT_EQ(files_.OpenForAppending(fifo, &file), 68);  // no reader: device unavailable
  EXPECT_EQ(files_.OpenForAppending("/dev/null", &file), 75);
  EXPECT_EQ(file, -1);
  EXPECT_EQ(files_.CheckReadable(fifo), 0);
  EXPECT_EQ(files_.CheckReadable(dir_ / "Missing"), 53);
  EXPECT_EQ(files_.CheckReadable(Dos("GEN\\BLT1.TXT")), 0);
  // The check opened no reader: a writer that does not wait finds none.
  EXPECT_EQ(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK), -1);
  EXPECT_EQ(errno, ENXIO);
}

// What a dying end removes: the temporaries still pending, never an output already in place
// nor a file that took a removed temporary's name since.
TEST_F(PosixFilesTest, ADyingEndRemovesOnlyTheTemporariesStillPending) {
  dir_.Write("Gen/Kept.txt", "old");
  struct Output {
    const char* name;
    FileHandle file = -1;
    std::string temporary;
  };
  Output pending{"GEN\\KEPT.TXT", -1, {}}, committed{"GEN\\NEW.TXT", -1, {}},
      deleted{"GEN\\GONE.TXT", -1, {}};
  for (Output* output : {&pending, &committed, &deleted}) {
    ASSERT_EQ(files_.OpenOutput(Dos(output->name), &output->file, &output->temporary), 0);
    Append(output->file, "new");
    EXPECT_EQ(files_.Close(output->file), 0);
  }
  ASSERT_EQ(files_.CommitOutput(committed.temporary, Dos(committed.name)), 0);
  ASSERT_EQ(files_.Delete(deleted.temporary), 0);
  std::ofstream(deleted.temporary) << "another's";
  RemoveNotedTemporaries();
  EXPECT_FALSE(std::ifstream(pending.temporary).good());
  EXPECT_EQ(dir_.Read("Gen/Kept.txt"), "old");
  EXPECT_EQ(dir_.Read("Gen/NEW.TXT"), "new");
  std::string text;
  std::getline(std::ifstream(deleted.temporary), text);
  EXPECT_EQ(text, "another's");
}

// With kept listings every step the program takes leaves the names found as a new reading of
// the folder finds them, and no folder is read twice.
TEST_F(PosixFilesTest, KeptListingsFollowEveryChangeTheFilesMake) {
  files_.KeepFolderListings();
  auto write = [&](const std::string& name, const std::string& text) {
    FileHandle file = -1;
    std::string temporary;
    ASSERT_EQ(files_.OpenOutput(Dos(name), &file, &temporary), 0);
    Append(file, text);
    ASSERT_EQ(files_.Close(file), 0);
    ASSERT_EQ(files_.CommitOutput(temporary, Dos(name)), 0);
  };
  auto create = [&](const std::string& name) {
    FileHandle file = -1;
    ASSERT_EQ(files_.CreateForAppending(Dos(name), &file), 0);
    Append(file, "created");
    ASSERT_EQ(files_.Close(file), 0);
  };
  auto append = [&](const std::string& name) {
    FileHandle file = -1;
    ASSERT_EQ(files_.OpenForAppending(Dos(name), &file), 0);
    Append(file, "+");
    ASSERT_EQ(files_.Close(file), 0);
  };
  std::string aside;
  const std::function<void()> steps[] = {
      [&] { write("GEN\\NEW.TXT", "new"); },
      [&] { write("gen\\new.txt", "again"); },  // the file above, replaced
      [&] { create("GEN\\MADE"); },
      [&] { append("GEN\\LOG"); },
      [&] { append("gen\\log"); },
      [&] { ASSERT_EQ(files_.MakeFolder(Dos("GEN\\SUB")), 0); },
      [&] { write("gen\\sub\\inner", "inner"); },
      [&] { ASSERT_EQ(files_.MoveAside(Dos("gen\\made"), &aside), 0); },
      [&] { ASSERT_EQ(files_.Delete(Dos("Gen\\New.Txt")), 0); },
      [&] { write("GEN\\NEW.TXT", "back"); },
  };
  const std::string probes[] = {"gen\\new.txt",      "GEN\\MADE",       "gen\\made.aside1",
                                "GEN\\Log",          "gen\\sub\\INNER", "GEN\\BLT1.TXT",
                                "GEN\\MISSING"};
  for (const auto& step : steps) {
    step();
    PosixFiles fresh;
    for (const std::string& probe : probes) {
      SCOPED_TRACE(probe);
      FileHandle kept_file = -1, fresh_file = -1;
      const int kept_code = files_.OpenForReading(Dos(probe), &kept_file);
      ASSERT_EQ(kept_code, fresh.OpenForReading(Dos(probe), &fresh_file));
      if (kept_code != 0) continue;
      struct stat kept_info, fresh_info;
      ASSERT_EQ(fstat(kept_file, &kept_info), 0);
      ASSERT_EQ(fstat(fresh_file, &fresh_info), 0);
      EXPECT_EQ(kept_info.st_ino, fresh_info.st_ino);
      files_.Close(kept_file);
      fresh.Close(fresh_file);
    }
  }
  EXPECT_EQ(ReadAll(Dos("gen\\NEW.TXT")), "back");
  EXPECT_EQ(ReadAll(Dos("gen\\log")), "++");
  EXPECT_EQ(files_.folder_readings(), 3u);  // the scratch folder, Gen and Gen/SUB
}

// A folder taken as written is never read: a name not there as written is made as written,
// beside an entry equal to it ignoring case; once no longer so, names are matched again.
TEST_F(PosixFilesTest, AFolderTakenAsWrittenIsNeverRead) {
  files_.KeepFolderListings();
  ASSERT_EQ(files_.MakeFolder(Dos("OUT")), 0);
  auto write = [&](const std::string& name, const std::string& text) {
    FileHandle file = -1;
    std::string temporary;
    ASSERT_EQ(files_.OpenOutput(Dos(name), &file, &temporary), 0);
    Append(file, text);
    ASSERT_EQ(files_.Close(file), 0);
    ASSERT_EQ(files_.CommitOutput(temporary, Dos(name)), 0);
  };
  write("OUT\\Readme", "first");  // read the folder, then keep its listing
  const std::size_t readings = files_.folder_readings();
  files_.NamesAsWritten(Dos("out"), true);
  write("out\\README", "second");
  write("out\\readme", "third");
  EXPECT_EQ(files_.folder_readings(), readings);
  EXPECT_EQ(ReadAll(Dos("OUT\\Readme")), "first");
  EXPECT_EQ(ReadAll(Dos("OUT\\README")), "second");
  EXPECT_EQ(ReadAll(Dos("OUT\\readme")), "third");
  files_.NamesAsWritten(Dos("out"), false);
  // Read afresh: of the three, the one that sorts first bytewise.
  write("out\\ReadMe", "fourth");
  EXPECT_EQ(files_.folder_readings(), readings + 1);
  EXPECT_EQ(ReadAll(Dos("OUT\\README")), "fourth");
  EXPECT_EQ(ReadAll(Dos("OUT\\Readme")), "first");
}

}  // namespace
}  // namespace codewash
