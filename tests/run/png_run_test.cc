// --format=png: a picture of the caller's screen, drawn with a font read at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/png_image.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// A PSF1 font without a table, each glyph's rows the byte it draws.
std::string Font() {
  std::string font("\x36\x04\x00\x10", 4);
  for (int k = 0; k < 256; ++k) font.append(16, static_cast<char>(k));
  return font;
}

TEST(PngRun, DrawsWithTheFontItIsGiven) {
  if (!CanWritePng()) GTEST_SKIP() << "this build writes no PNG";
  SimHost sim;
  sim.AddFile("IN.PCB", "@X1Fhello\r\n");
  sim.AddFile("VGA.PSF", Font());
  ASSERT_EQ(sim.RunArguments({"--format=png", "--font=vga.psf", "-o", "OUT.PNG", "in.pcb"}), 0);
  const std::string picture = sim.FileText("OUT.PNG");
  EXPECT_TRUE(picture.starts_with("\x89PNG\r\n\x1a\n")) << picture.substr(0, 8);
  // 80 cells of 8 pixels, one row of 16: the header says so.
  EXPECT_EQ(picture.substr(16, 8), std::string("\0\0\x02\x80\0\0\0\x10", 8));
  // Indexed, 4 bits a pixel.
  EXPECT_EQ(picture.substr(24, 2), std::string("\x04\x03", 2));
  // A batch names each picture .png.
  ASSERT_EQ(sim.RunArguments({"--format=png", "--font=vga.psf", "-d", "web", "in.pcb"}), 0);
  EXPECT_TRUE(sim.FileText("WEB/IN.PCB.png").starts_with("\x89PNG"))
      << sim.FileText("WEB/IN.PCB.png");
}

// libpng writes no picture of more than a million rows unless told: a long file's picture was
// an empty file and the run said nothing.
TEST(PngRun, APictureOfMoreThanAMillionRowsIsWritten) {
  if (!CanWritePng()) GTEST_SKIP() << "this build writes no PNG";
  SimHost sim;
  std::string lines;
  for (int k = 0; k < 62501; ++k) lines += "x\r\n";
  sim.AddFile("IN.PCB", lines);
  sim.AddFile("VGA.PSF", Font());
  ASSERT_EQ(sim.RunArguments(
                {"--format=png", "--font=vga.psf", "--columns=1", "-o", "OUT.PNG", "in.pcb"}),
            0);
  const std::string picture = sim.FileText("OUT.PNG");
  // One cell of 8 pixels, 62,501 rows of 16: 1,000,016 pixel rows.
  ASSERT_GE(picture.size(), 33u);
  EXPECT_EQ(picture.substr(16, 8), std::string("\0\0\0\x08\0\x0f\x42\x50", 8));
  EXPECT_TRUE(picture.ends_with(std::string("IEND\xae\x42\x60\x82", 8)));
}

TEST(PngRun, WithoutAFontNothingIsDrawnAndTheRunSaysWhy) {
  SimHost sim;
  sim.AddFile("IN.PCB", "hello\r\n");
  sim.AddFile("BAD.PSF", "not a font");
  for (const char* font : {"--font=missing.psf", "--font=bad.psf"}) {
    SCOPED_TRACE(font);
    EXPECT_EQ(sim.RunArguments({"--format=png", font, "-o", "OUT.PNG", "in.pcb"}), 2);
    ASSERT_FALSE(sim.notices().empty());
    // A build without libpng says that first.
    EXPECT_NE(
        sim.notices().back().find(CanWritePng() ? "--font=FILE.psf[.gz]" : "cannot write PNG"),
        std::string::npos)
        << sim.notices().back();
    EXPECT_FALSE(sim.Exists("OUT.PNG"));
  }
}

}  // namespace
}  // namespace codewash
