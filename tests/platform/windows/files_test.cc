/*
 * Checks WindowsFiles against real files in a scratch directory, with the codes it returns, the
 * bytes left on disk and the state of the handles as evidence. Most tests follow one path: open
 * through files_, write with Append, close, then read the result back by name. Outputs take a
 * longer path, in which OpenOutput hands back a temporary that CommitOutput moves into place or
 * Delete gives up. RemoveNotedTemporaries takes no argument, so the list of pending temporaries is
 * state held outside the fixture. A return of 0 means success throughout.
 */
#include "platform/windows/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "platform/files_cases.h"
#include "platform/windows/temporaries.h"
#include "support/scratch_dir.h"

namespace codewash {
namespace {

// Adds nothing of its own, so files_ and dir_ come from the shared fixture. GoogleTest builds a
// new fixture object for each test, so a handle number never carries over from one test to the
// next through files_.
class WindowsFilesTest : public HostFilesTest<WindowsFiles> {};

TEST_F(WindowsFilesTest, FailuresCarryTheProgramsCodes) {
  ExpectCodes(kFailingFileCalls);
  // These rows hold answers peculiar to Windows. An absent folder is error 3, which becomes 76,
  // while an absent file in a folder that exists is error 2, which becomes 53; a wildcard is error
  // 123, which becomes 64.
  const FileCallCase kWindowsOnly[] = {
      // A folder that is not there: the path is not found (POSIX says the file is not).
      {FileCallCase::kOpenForReading, "NOPE\\BLT1.TXT", 76},
      {FileCallCase::kCheckReadable, "NOPE\\BLT1.TXT", 76},
      {FileCallCase::kOpenForReading, "GEN\\BL?1.TXT", 64},  // a wildcard is no file name
  };
  ExpectCodes(kWindowsOnly);
  // A handle the table never gave out; on POSIX it would be some descriptor of the process.
  EXPECT_EQ(files_.Close(7), 52);
}

TEST_F(WindowsFilesTest, ReadsBytesAsTheyAreUnderEitherSeparatorAndAnyCase) {
  // Binary: no CR LF translation and no end at Ctrl-Z; the line reader decides those.
  for (const std::string& name : {Dos("GEN\\BLT1.TXT"), Dos("gen/blt1.txt")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(name), "hello\r\nworld\n\x1a");
  }
}

TEST_F(WindowsFilesTest, AppendingCreatesTheFileAndAddsAtTheEnd) {
  // The first round finds no file and has to create it; the second finds 7 bytes there and must
  // add behind them, not truncate.
  for (const std::string text : {"first\r\n", "second\n"}) {
    FileHandle file = -1;
    ASSERT_EQ(files_.OpenForAppending(Dos("GEN\\Strip.$$$"), &file), 0);
    Append(file, text);
    EXPECT_EQ(files_.Close(file), 0);
  }
  EXPECT_EQ(dir_.Read("Gen/Strip.$$$"), "first\r\nsecond\n");
}

TEST_F(WindowsFilesTest, OthersMayReadAndAppendWhileAFileIsOpen) {
  // Deny-none sharing: the error log may be open in several programs at once.
  FileHandle mine = -1, theirs = -1, reader = -1;
  ASSERT_EQ(files_.OpenForAppending(Dos("BRAMBLE.ERR"), &mine), 0);
  ASSERT_EQ(files_.OpenForAppending(Dos("BRAMBLE.ERR"), &theirs), 0);
  Append(mine, "one\r\n");
  Append(theirs, "two\r\n");
  // This write shows that appends go to the file's current end and not to the handle's own
  // position. The first handle has written 5 bytes, so a write at its own offset 5 would land on
  // "two" and destroy it.
  Append(mine, "three\r\n");
  ASSERT_EQ(files_.OpenForReading(Dos("BRAMBLE.ERR"), &reader), 0);
  char buffer[64];
  std::size_t got = 0;
  EXPECT_EQ(files_.Read(reader, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "one\r\ntwo\r\nthree\r\n");
  for (FileHandle file : {mine, theirs, reader}) EXPECT_EQ(files_.Close(file), 0);
}

TEST_F(WindowsFilesTest, HandlesAreReusedOnceClosed) {
  FileHandle first = -1, second = -1, third = -1;
  ASSERT_EQ(files_.OpenForReading(Dos("GEN\\BLT1.TXT"), &first), 0);
  ASSERT_EQ(files_.OpenForReading(Dos("GEN\\BLT1.TXT"), &second), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(files_.Close(first), 0);
  EXPECT_EQ(files_.Close(first), 52);  // closed once is closed
  // The number just closed is handed out again while the second handle stays open, so a number
  // kept after its close may come to mean another file.
  ASSERT_EQ(files_.OpenForReading(Dos("GEN\\BLT1.TXT"), &third), 0);
  EXPECT_EQ(third, first);
  EXPECT_EQ(files_.Close(second), 0);
  EXPECT_EQ(files_.Close(third), 0);
}

TEST_F(WindowsFilesTest, DeleteRemovesTheFile) {
  EXPECT_EQ(files_.Delete(Dos("gen/BLT1.txt")), 0);
  FileHandle file = -1;
  EXPECT_EQ(files_.OpenForReading(Dos("GEN\\BLT1.TXT"), &file), 53);
}

TEST_F(WindowsFilesTest, SameFileComparesTheFilesNotTheNames) {
  // A hard link gives one file two names, so comparing path text would call them different.
  ASSERT_TRUE(CreateHardLinkW(WindowsPath(Dos("LINKED")).c_str(),
                              WindowsPath(Dos("GEN\\BLT1.TXT")).c_str(), nullptr));
  dir_.Write("Other", kBlt1);
  ExpectSameFiles();
}

TEST_F(WindowsFilesTest, MoveAsideTakesAFreshNameAndClobbersNothing) {
  dir_.Write("Strip.$$$", "work");
  dir_.Write("Strip.$$$.ASIDE1", "older");
  std::string aside;
  // ASIDE1 is taken, though written in another case, so the next number is used; the older file
  // must keep its text.
  ASSERT_EQ(WindowsFiles::MoveAside(Dos("STRIP.$$$"), &aside), 0);
  EXPECT_EQ(aside, Dos("STRIP.$$$.ASIDE2"));
  EXPECT_EQ(ReadAll(aside), "work");
  EXPECT_EQ(dir_.Read("Strip.$$$.ASIDE1"), "older");
  FileHandle file = -1;
  EXPECT_EQ(files_.OpenForReading(Dos("STRIP.$$$"), &file), 53);
  // The source was moved away by the first call, so a second one reports a missing file.
  EXPECT_EQ(WindowsFiles::MoveAside(Dos("STRIP.$$$"), &aside), 53);
}

// Its failures are in the shared table and this host's rows above.
TEST_F(WindowsFilesTest, CheckReadableTakesNothing) {
  EXPECT_EQ(WindowsFiles::CheckReadable(Dos("GEN\\BLT1.TXT")), 0);
  EXPECT_EQ(WindowsFiles::CheckReadable("NUL"), 0);  // a device is only looked at
}

TEST_F(WindowsFilesTest, AppendingRefusesDevices) {
  FileHandle file = -1;
  EXPECT_EQ(files_.OpenForAppending("NUL", &file), 75);
  EXPECT_LT(file, 0);
}

TEST_F(WindowsFilesTest, CreateForAppendingMakesTheFileAnewAndLeavesLinkedFilesAlone) {
  // The work file's name starts out as a second name for BLT1. Truncating or writing through it
  // would change BLT1 too, so the name has to be detached and given a new file.
  ASSERT_TRUE(CreateHardLinkW(WindowsPath(Dos("STRIP.$$$")).c_str(),
                              WindowsPath(Dos("GEN\\BLT1.TXT")).c_str(), nullptr));
  FileHandle file = -1;
  ASSERT_EQ(files_.CreateForAppending(Dos("strip.$$$"), &file), 0);
  Append(file, "new\r\n");
  EXPECT_EQ(files_.Close(file), 0);
  EXPECT_EQ(ReadAll(Dos("STRIP.$$$")), "new\r\n");
  EXPECT_EQ(ReadAll(Dos("GEN\\BLT1.TXT")), "hello\r\nworld\n\x1a");
  // Starts as true so that the false checked below can only come from the call.
  bool same = true;
  EXPECT_EQ(WindowsFiles::SameFile(Dos("STRIP.$$$"), Dos("GEN\\BLT1.TXT"), &same), 0);
  EXPECT_FALSE(same);
  ASSERT_EQ(files_.CreateForAppending(Dos("BRAND.NEW"), &file), 0);  // nothing there before
  EXPECT_EQ(files_.Close(file), 0);
  EXPECT_EQ(files_.CreateForAppending(Dos("GEN"), &file), 75);
  // The variable still held the number from the previous successful open, so the failing call
  // itself must have made it negative.
  EXPECT_LT(file, 0);
}

TEST_F(WindowsFilesTest, CreateForAppendingAppendsToAFileThatCannotBeDeleted) {
  // Held open by someone who does not let it be deleted: appended to, as an open would.
  HANDLE holder = CreateFileW(WindowsPath(Dos("GEN\\BLT1.TXT")).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  FileHandle file = -1;
  ASSERT_EQ(files_.CreateForAppending(Dos("GEN\\BLT1.TXT"), &file), 0);
  Append(file, "more");
  EXPECT_EQ(files_.Close(file), 0);
  CloseHandle(holder);
  EXPECT_EQ(ReadAll(Dos("GEN\\BLT1.TXT")), "hello\r\nworld\n\x1amore");
}

TEST_F(WindowsFilesTest, StandardOutputStaysOpenWhenItsHandleCloses) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // The second round would fail if closing the handle in the first had closed the process's own
  // standard output.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FileHandle file = -1;
    ASSERT_EQ(files_.OpenStandardOutput(&file), 0);
    std::size_t written = 0;
    EXPECT_EQ(files_.Write(file, "\r\n", 2, &written), 0);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(files_.Close(file), 0);
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(output, &flags));  // still a live handle
  }
}

TEST(WindowsPath, BothSlashesSeparateFolders) {
  EXPECT_EQ(WindowsPath("a/b\\c.txt"), L"a\\b\\c.txt");
  EXPECT_EQ(WindowsPath("\\BRAMBLE.ERR"), L"\\BRAMBLE.ERR");
  EXPECT_EQ(WindowsPath(""), L"");
}

TEST_F(WindowsFilesTest, AnOutputIsWrittenBesideItsFileAndMovedOverItAtTheCommit) {
  FileHandle file = -1;
  std::string temporary;
  // The name is given in lower case while the file is read back in upper case: both must reach the
  // same file, before and after the commit.
  ASSERT_EQ(files_.OpenOutput(Dos("gen\\blt1.txt"), &file, &temporary), 0);
  ASSERT_FALSE(temporary.empty());
  Append(file, "new\r\n");
  EXPECT_EQ(files_.Close(file), 0);
  EXPECT_EQ(ReadAll(Dos("GEN\\BLT1.TXT")), "hello\r\nworld\n\x1a");  // untouched until then
  EXPECT_EQ(ReadAll(temporary), "new\r\n");
  // The commit comes after the close, when all the text has been written. It replaces the existing
  // file, and the temporary's name is gone afterwards, hence 53 below.
  ASSERT_EQ(WindowsFiles::CommitOutput(temporary, Dos("gen\\blt1.txt")), 0);
  EXPECT_EQ(ReadAll(Dos("GEN\\BLT1.TXT")), "new\r\n");
  EXPECT_EQ(WindowsFiles::CheckReadable(temporary), 53);

  // A name not there yet, and one whose temporary is given up.
  ASSERT_EQ(files_.OpenOutput(Dos("BRAND.NEW"), &file, &temporary), 0);
  EXPECT_EQ(files_.Close(file), 0);
  EXPECT_EQ(files_.Delete(temporary), 0);
  // Opening an output must not create the final name; otherwise giving up the temporary would
  // leave an empty file behind.
  EXPECT_EQ(WindowsFiles::CheckReadable(Dos("BRAND.NEW")), 53);
}

TEST_F(WindowsFilesTest, AnOutputThatIsADeviceIsWrittenAsItIs) {
  FileHandle file = -1;
  // Filled beforehand to show that the call overwrites an old value; a caller reusing the string
  // must not commit or delete a stale temporary.
  std::string temporary = "left over";
  ASSERT_EQ(files_.OpenOutput("NUL", &file, &temporary), 0);
  EXPECT_EQ(temporary, "");
  Append(file, "gone\r\n");
  EXPECT_EQ(files_.Close(file), 0);
}

TEST_F(WindowsFilesTest, AnOutputThatCannotBeMadeSaysWhy) {
  FileHandle file = -1;
  std::string temporary;
  EXPECT_EQ(files_.OpenOutput(Dos("NODIR\\OUT.TXT"), &file, &temporary), 76);
  // A folder already holds this name, which gives 75, unlike the 76 for a parent folder that is
  // absent.
  EXPECT_EQ(files_.OpenOutput(Dos("GEN"), &file, &temporary), 75);
  EXPECT_LT(file, 0);
}

// What a dying end removes: the temporaries still pending, never an output already in place
// nor a file that took a removed temporary's name since.
TEST_F(WindowsFilesTest, ADyingEndRemovesOnlyTheTemporariesStillPending) {
  dir_.Write("Gen/Kept.txt", "old");
  struct Output {
    const char* name;
    FileHandle file = -1;
    std::string temporary;
  };
  // Three outputs, one for each fate a temporary can have: left pending, committed, or deleted.
  Output pending{"GEN\\KEPT.TXT", -1, {}}, committed{"GEN\\NEW.TXT", -1, {}},
      deleted{"GEN\\GONE.TXT", -1, {}};
  for (Output* output : {&pending, &committed, &deleted}) {
    ASSERT_EQ(files_.OpenOutput(Dos(output->name), &output->file, &output->temporary), 0);
    Append(output->file, "new");
    EXPECT_EQ(files_.Close(output->file), 0);
  }
  ASSERT_EQ(files_.CommitOutput(committed.temporary, Dos(committed.name)), 0);
  ASSERT_EQ(files_.Delete(deleted.temporary), 0);
  // Puts an unrelated file under the deleted temporary's name. It survives only if Delete also
  // took that name off the pending list. The stream is a temporary object, closed at the end of
  // this statement, so an open handle cannot be what keeps the file from being removed.
  std::ofstream(deleted.temporary) << "another's";
  RemoveNotedTemporaries();
  EXPECT_FALSE(std::ifstream(pending.temporary).good());
  // The output was never committed, so its old text must outlive the removal of its temporary.
  EXPECT_EQ(dir_.Read("Gen/Kept.txt"), "old");
  EXPECT_EQ(dir_.Read("Gen/NEW.TXT"), "new");
  std::string text;
  std::getline(std::ifstream(deleted.temporary), text);
  EXPECT_EQ(text, "another's");
}

}  // namespace
}  // namespace codewash
