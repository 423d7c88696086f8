#include "platform/posix/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "support/scratch_dir.h"

namespace codewash {
namespace {

class DosNames : public ::testing::Test {
 protected:
  DosNames() {
    dir_.MakeFolder("Gen");
    dir_.Write("Gen/Blt1.Txt", "1");
    // Three spellings of one DOS name: the bytewise first wins.
    dir_.Write("Gen/bLT3.txt", "3b");
    dir_.Write("Gen/Blt3.txt", "3a");
    dir_.Write("Gen/blt3.TXT", "3c");
    dir_.Write("Gen/Same.txt", "lower");
    dir_.Write("Gen/SAME.TXT", "upper");
    dir_.Write("Gen/\xC3\xA4x.txt", "a-umlaut");  // only ASCII letters fold
  }
  ScratchDir dir_;
};

TEST_F(DosNames, ResolvesEachPartIgnoringAsciiCase) {
  struct Case {
    std::string given;     // below the scratch directory, DOS style
    std::string expected;  // below the scratch directory
  };
  const Case cases[] = {
      {"GEN\\BLT1.TXT", "Gen/Blt1.Txt"},
      {"gen/blt1.txt", "Gen/Blt1.Txt"},
      {"Gen\\Blt1.Txt", "Gen/Blt1.Txt"},
      {"GEN\\BLT3.TXT", "Gen/Blt3.txt"},
      {"GEN\\SAME.TXT", "Gen/SAME.TXT"},  // an exact match beats the others
      {"GEN\\Same.txt", "Gen/Same.txt"},
      {"GEN\\same.txt", "Gen/SAME.TXT"},  // no exact match: the bytewise first
      {"GEN\\\xC3\x84X.TXT", "Gen/\xC3\x84X.TXT"},
      {"GEN\\NEW.TXT", "Gen/NEW.TXT"},  // missing: kept as given, so a create makes it so
      {"MISSING\\GEN\\BLT1.TXT", "MISSING/GEN/BLT1.TXT"},
      {"GEN\\BLT1.TXT\\X", "Gen/Blt1.Txt/X"},
      {"GEN\\..\\GEN\\.\\BLT1.TXT", "Gen/../Gen/./Blt1.Txt"},
      {"GEN\\", "Gen/"},
  };
  std::string prefix = dir_.path();
  std::replace(prefix.begin(), prefix.end(), '/', '\\');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(ResolveDosName(prefix + "\\" + c.given), dir_.path() + "/" + c.expected);
  }
}

// Kept listings answer every case as a reading of the folder does, and each folder is read
// once however many names are looked up in it.
TEST_F(DosNames, KeptListingsAnswerAsAReadingDoesAndReadEachFolderOnce) {
  codewash::DosNames names;
  names.KeepListings();
  const std::string prefix = dir_.path() + "/";
  const char* const given[] = {"GEN/BLT1.TXT", "gen/blt3.txt", "GEN/SAME.TXT", "GEN/same.txt",
                               "GEN/\xC3\x84X.TXT", "GEN/NEW.TXT", "MISSING/GEN/BLT1.TXT",
                               "GEN/BLT1.TXT/X"};
  for (int round = 0; round < 3; ++round) {
    for (const char* name : given) {
      SCOPED_TRACE(name);
      EXPECT_EQ(names.Resolve(prefix + name), ResolveDosName(prefix + name));
    }
  }
  EXPECT_EQ(names.readings(), 2u);  // the scratch folder for "GEN" and "MISSING", and Gen

  // What the program itself makes and takes away is followed; other names stay as read.
  dir_.Write("Gen/Made.txt", "new");
  names.Made(prefix + "Gen/Made.txt");
  EXPECT_EQ(names.Resolve(prefix + "GEN/MADE.TXT"), prefix + "Gen/Made.txt");
  ASSERT_EQ(unlink((prefix + "Gen/Blt3.txt").c_str()), 0);
  names.Removed(prefix + "Gen/Blt3.txt");
  EXPECT_EQ(names.Resolve(prefix + "GEN/BLT3.TXT"), prefix + "Gen/bLT3.txt");
  EXPECT_EQ(names.Resolve(prefix + "GEN/BLT3.TXT"), ResolveDosName(prefix + "GEN/BLT3.TXT"));
  names.Made(prefix + "Gen/Made.txt");  // told twice: still one entry
  ASSERT_EQ(unlink((prefix + "Gen/Made.txt").c_str()), 0);
  names.Removed(prefix + "Gen/Made.txt");
  EXPECT_EQ(names.Resolve(prefix + "GEN/MADE.TXT"), prefix + "Gen/MADE.TXT");
  EXPECT_EQ(names.readings(), 2u);
}

TEST_F(DosNames, RelativeNamesResolveInTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const std::string resolved = ResolveDosName("GEN\\BLT1.TXT");
  const std::string missing = ResolveDosName("STRIP.$$$");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(resolved, "Gen/Blt1.Txt");
  EXPECT_EQ(missing, "STRIP.$$$");
}

TEST(DosNamesEdges, EmptyAndRootNames) {
  EXPECT_EQ(ResolveDosName(""), "");
  EXPECT_EQ(ResolveDosName("\\"), "/");
}

}  // namespace
}  // namespace codewash
