#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host.h"
#include "support/scratch_dir.h"

namespace codewash {

// What the POSIX and the Windows file tests share: their fixture and the cases both hosts
// must answer alike, so the two keep the same codes. Rows that hold for one host only stay
// in that host's test.

/// A call of a host's files, the DOS name inside the test's folder it takes, and the code
/// it must give.
struct FileCallCase {
  enum Call { kOpenForReading, kOpenForAppending, kCheckReadable, kDelete, kClose, kWrite };
  Call call;
  std::string name;  // none for kClose and kWrite, which take the handle -1
  int code;
};

inline const FileCallCase kFailingFileCalls[] = {
    {FileCallCase::kOpenForReading, "NOPE.TXT", 53},
    {FileCallCase::kOpenForReading, "GEN", 75},  // a folder is no file, and no denial either
    {FileCallCase::kOpenForReading, "GEN\\BLT1.TXT\\INSIDE", 76},  // a file used as a folder
    {FileCallCase::kOpenForAppending, "GEN", 75},
    {FileCallCase::kCheckReadable, "NOPE.TXT", 53},
    {FileCallCase::kCheckReadable, "GEN", 75},
    {FileCallCase::kDelete, "NOPE.TXT", 53},
    {FileCallCase::kDelete, "GEN", 75},
    {FileCallCase::kClose, "", 52},  // no such handle
    {FileCallCase::kWrite, "", 52},
};

/// Two DOS names inside the test's folder and whether they lead to one file. LINKED is a
/// hard link to GEN\BLT1.TXT and OTHER a copy of its bytes; the host's test makes them.
struct SameFileCase {
  std::string a, b;
  bool same;
};

inline const SameFileCase kSameFileCases[] = {
    {"GEN\\BLT1.TXT", "gen/blt1.txt", true},
    {"GEN\\BLT1.TXT", "GEN\\..\\GEN\\.\\BLT1.TXT", true},
    {"GEN\\BLT1.TXT", "LINKED", true},
    {"GEN\\BLT1.TXT", "OTHER", false},  // same bytes, another file
    {"GEN\\BLT1.TXT", "NOPE", false},
    {"NOPE", "NOPE", false},
};

/// A scratch folder holding Gen/Blt1.Txt, and a host's files (PosixFiles or WindowsFiles).
template <typename Files>
class HostFilesTest : public ::testing::Test {
 protected:
  static constexpr const char* kBlt1 = "hello\r\nworld\n\x1a";

  HostFilesTest() {
    dir_.MakeFolder("Gen");
    dir_.Write("Gen/Blt1.Txt", kBlt1);
  }
  std::string Dos(const std::string& name) const { return dir_.path() + "\\" + name; }

  std::string ReadAll(const std::string& name) {
    FileHandle file = -1;
    EXPECT_EQ(files_.OpenForReading(name, &file), 0);
    std::string text;
    char buffer[3];  // small on purpose: reads come back in pieces
    std::size_t got = 0;
    do {
      EXPECT_EQ(files_.Read(file, buffer, sizeof buffer, &got), 0);
      text.append(buffer, got);
    } while (got > 0);
    EXPECT_EQ(files_.Close(file), 0);
    return text;
  }

  void Append(FileHandle file, const std::string& text) {
    std::size_t written = 0;
    EXPECT_EQ(files_.Write(file, text.data(), text.size(), &written), 0);
    EXPECT_EQ(written, text.size());
  }

  /// Makes each call; a failed open leaves no handle and a failed write wrote nothing.
  template <typename Cases>
  void ExpectCodes(const Cases& cases) {
    for (const FileCallCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "call " << c.call << " on '" << c.name << "'");
      FileHandle file = 123;
      std::size_t written = 9;
      switch (c.call) {
        case FileCallCase::kOpenForReading:
          EXPECT_EQ(files_.OpenForReading(Dos(c.name), &file), c.code);
          EXPECT_LT(file, 0);
          break;
        case FileCallCase::kOpenForAppending:
          EXPECT_EQ(files_.OpenForAppending(Dos(c.name), &file), c.code);
          EXPECT_LT(file, 0);
          break;
        case FileCallCase::kCheckReadable:
          EXPECT_EQ(files_.CheckReadable(Dos(c.name)), c.code);
          break;
        case FileCallCase::kDelete:
          EXPECT_EQ(files_.Delete(Dos(c.name)), c.code);
          break;
        case FileCallCase::kClose:
          EXPECT_EQ(files_.Close(-1), c.code);
          break;
        case FileCallCase::kWrite:
          EXPECT_EQ(files_.Write(-1, "x", 1, &written), c.code);
          EXPECT_EQ(written, 0u);
          break;
      }
    }
  }

  /// Runs the shared SameFile cases once the test has made LINKED and OTHER.
  void ExpectSameFiles() {
    for (const SameFileCase& c : kSameFileCases) {
      SCOPED_TRACE(c.a + " " + c.b);
      bool same = !c.same;
      EXPECT_EQ(files_.SameFile(Dos(c.a), Dos(c.b), &same), 0);
      EXPECT_EQ(same, c.same);
    }
  }

  ScratchDir dir_;
  Files files_;
};

}  // namespace codewash
