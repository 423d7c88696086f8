// The line that ends a failure in a run without the screen: the file as the user named it,
// and what went wrong in words.
#include <gtest/gtest.h>

#include "support/sim_host.h"

namespace codewash {
namespace {

TEST(FailureLine, NamesTheFileAndTheCause) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::vector<SimHost::Fault> faults;
    int code;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{"-q", "Blt1"},
       "one\r\ntwo\r\nabcdef@POS:2@x\r\n",
       {},
       5,
       "codewash: Blt1: position code @POS:2@ stands left of its column"},
      {{"-q", "Blt1"},
       "x @DELAY:1",
       {},
       5,
       "codewash: Blt1: delay code @DELAY:1 lacks its two digits"},
      // Read as one long line without --lf, where the code stands left of its column.
      {{"-q", "Blt1"},
       "one\nabcdefgh@POS:5@x\n",
       {},
       5,
       "codewash: Blt1: position code @POS:5@ stands left of its column (LF line ends? try "
       "--lf)"},
      {{"-q", "-o", "out/x.txt", "Blt1"},
       "text\r\n",
       {{.op = SimHost::Op::kOpenAppend, .name = "OUT\\X.TXT", .code = 53, .times = 100}},
       53,
       "codewash: out/x.txt: cannot create: no such folder"},
      {{"-q", "Blt1"},
       "text\r\n",
       {{.op = SimHost::Op::kWrite, .name = "Strip.$$$", .code = 61, .times = 100}},
       61,
       "codewash: Blt1: disk full"},
      {{"-q", "Nosuch"}, "", {}, 53, "codewash: Nosuch: no such file"},
      // A file that is there but may not be opened is not called missing.
      {{"-q", "Blt1"},
       "text\r\n",
       {{.op = SimHost::Op::kOpenRead, .name = "BLT1", .code = 67, .times = 100}},
       67,
       "codewash: Blt1: cannot open: too many files open"},
      {{"-q", "Blt1"},
       "text\r\n",
       {{.op = SimHost::Op::kOpenRead, .name = "BLT1", .code = 70, .times = 100}},
       70,
       "codewash: Blt1: cannot open: permission denied"},
      {{"-q", "-"},
       "",
       {{.op = SimHost::Op::kOpenRead, .name = "<STDIN>", .code = 57}},
       57,
       "codewash: (standard input): cannot open: device input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SimHost sim;
    if (!c.input.empty()) sim.AddFile("BLT1", c.input);
    for (const SimHost::Fault& fault : c.faults) sim.AddFault(fault);
    EXPECT_EQ(sim.RunArguments(c.arguments), c.code);
    ASSERT_FALSE(sim.notices().empty());
    EXPECT_EQ(sim.notices().back(), c.line);
  }
}

TEST(FailureLine, OnTheScreenTheReportStaysAsItWasAndTheLineFollowsIt) {
  SimHost sim;
  sim.AddFile("BLT1", "abcdef@POS:2@x\r\n");
  EXPECT_EQ(sim.RunArguments({"Blt1"}), 5);
  EXPECT_EQ(TextAt(sim.screen(), 12, 12, 15), "Misc Error =  5");
  // Once the screen is given back, the one line says what the window's code does not.
  ASSERT_EQ(sim.notices().size(), 1u);
  EXPECT_TRUE(sim.notices().front().starts_with("codewash: Blt1: ")) << sim.notices().front();
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) text += RowText(screen, row) + "\n";
  return text;
}

TEST(FailureLine, AnInputDeniedAtTheCheckIsTriedAgainAsAnyDenialIs) {
  SimHost sim;
  sim.AddFile("BLT1", "@X1Ftext\r\n");
  sim.AddFault({.op = SimHost::Op::kOpenRead, .name = "BLT1", .code = 70, .times = 3});
  sim.CaptureScreenWhen([](const Screen& screen) {
    return ScreenText(screen).find("ReTry #1 in 5 Seconds") != std::string::npos;
  });
  EXPECT_EQ(sim.RunTail("blt1"), 0);
  EXPECT_EQ(sim.FileText("Strip.$$$"), "text\r\n");
  ASSERT_TRUE(sim.captured().has_value());
  EXPECT_NE(ScreenText(*sim.captured()).find("Permission denied opening file :"),
            std::string::npos);
  EXPECT_EQ(ScreenText(*sim.captured()).find("Not Found!"), std::string::npos);
  EXPECT_NE(sim.FileText("\\BRAMBLE.ERR").find("retries made before: 1)"), std::string::npos);
}

}  // namespace
}  // namespace codewash
