// The SAUCE record at a file's end: read beside the text, never into it, and used by the
// report, the HTML page's head and --ice=auto.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sim_host.h"

namespace codewash {
namespace {

// A record titled `title` by `author`, its flags `flags`, after the Ctrl-Z.
std::string Record(const std::string& title, const std::string& author, int flags) {
  // Each replace() overwrites as many bytes as it inserts, so the record keeps its 128 bytes as
  // long as the title fits bytes 7 to 41 and the author bytes 42 to 61. What they leave unfilled
  // stays blank, which the report trims: the group, not set here, comes out as "".
  std::string r(128, ' ');
  r.replace(0, 7, "SAUCE00");
  r.replace(7, title.size(), title);
  r.replace(42, author.size(), author);
  r.replace(82, 8, "19950101");
  // From byte 90 on the fields are binary, so the blanks must go: a leftover 0x20 at byte 104,
  // say, would read as 32 comments.
  for (int k = 90; k < 128; ++k) r[k] = '\0';
  // Numbers stand low byte first: 12 here and zeros in the next three bytes read as a file size of
  // 12. The 80 at byte 96 is read the same way, as tinfo1, and gives the report's columns.
  r[90] = 12;  // the bytes before the Ctrl-Z
  r[94] = 1;
  r[95] = 1;
  r[96] = 80;
  r[105] = static_cast<char>(flags);
  return r;
}

// The background digit C is 8 + 4, so this colour looks different with and without ice. The markup
// characters show whether a format escapes the text.
const std::string kText = "@XC1Hi<&>\r\n";  // 12 bytes

struct Outcome {
  int exit_code;
  std::string output;
  std::string report;
};

// Runs the input as a file, or as standard input when `piped`, with the output sent to standard
// output so that it can be compared directly. The options go first because a lone "-" means
// standard input only after an option.
Outcome RunWith(const std::string& input, std::vector<std::string> options, bool piped = false) {
  SimHost sim;
  sim.AddFile(piped ? SimHost::kStandardInputFile : "IN.PCB", input);
  options.insert(options.end(), {"-o", "-", piped ? "-" : "in.pcb"});
  const int exit_code = sim.RunArguments(options);
  // The report is taken from the last notice, as other notices may come before it.
  return {exit_code, sim.standard_output(), sim.notices().empty() ? "" : sim.notices().back()};
}

TEST(SauceRun, TheRecordNeverReachesTheText) {
  const std::string input = kText + "\x1a" + Record("Title", "Author", 1);
  for (const char* format : {"--format=text", "--format=utf8"}) {
    SCOPED_TRACE(format);
    const Outcome run = RunWith(input, {format, "--report"});
    // The whole output is compared, so a single byte of the record would show. The colour code is
    // gone in both formats, and utf8 ends its lines with a bare line feed.
    EXPECT_EQ(run.output, std::string(format) == "--format=text" ? "Hi<&>\r\n" : "Hi<&>\n");
  }
}

// In code page 437 byte 0x82 is é and 0xCD is ═. The flags 1 | 4 give tflags 5: bit 0 is ice, and
// the 4 sets the letter spacing reported as 9.
TEST(SauceRun, TheReportGivesTheRecordsFieldsAsUtf8) {
  const Outcome run =
      RunWith(kText + "\x1a" + Record("Caf\x82 \xcd\xcd", "Sysop", 1 | 4), {"--report"});
  EXPECT_NE(run.report.find("\"sauce_record\":{\"title\":\"Café ══\",\"author\":\"Sysop\","
                            "\"group\":\"\",\"date\":\"19950101\",\"file_size\":12,"
                            "\"data_type\":1,\"file_type\":1,\"tinfo1\":80,\"tinfo2\":0,"
                            "\"tinfo3\":0,\"tinfo4\":0,\"tflags\":5,\"columns\":80,\"ice\":true,"
                            "\"letter_spacing\":9,\"comments\":[]},"
                            "\"ctrl_z_with_bytes_after\":true,\"sauce\":true}"),
            std::string::npos)
      << run.report;
}

TEST(SauceRun, TheReportSaysWhatOfADamagedRecordItLeft) {
  std::string record = Record("T", "A", 0);
  // 100 is less than the length of the whole file but more than the bytes ahead of the record, so
  // the size cannot be that of the text.
  record[90] = 100;  // past the record
  record[104] = 3;   // comments that are not there
  const Outcome run = RunWith(kText + "\x1a" + record, {"--report"});
  EXPECT_NE(run.report.find("\"sauce_ignored\":[\"a comment count with no comment block before "
                            "the record\",\"a file size that points past the record\"]"),
            std::string::npos)
      << run.report;
  // The bad size is left out with its key; the message above spells it "file size", so it does not
  // match here.
  EXPECT_EQ(run.report.find("file_size"), std::string::npos) << run.report;
  // Without a Ctrl-Z before it the record is text, as the plain text shows.
  const Outcome text = RunWith(kText + Record("T", "A", 0), {"--report"});
  EXPECT_NE(text.report.find("\"sauce_ignored\":[\"a record with no Ctrl-Z before it, which the "
                             "text then holds\"],\"ctrl_z_with_bytes_after\":false,"
                             "\"sauce\":false}"),
            std::string::npos)
      << text.report;
  // The title follows the seven-byte mark directly, hence the T.
  EXPECT_NE(text.output.find("SAUCE00T"), std::string::npos);
}

TEST(SauceRun, APipesRecordIsReadAtItsEndForTheReport) {
  const Outcome run = RunWith(kText + "\x1a" + Record("Piped", "A", 0), {"--report"}, true);
  EXPECT_NE(run.report.find("\"title\":\"Piped\""), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("\"file_size\":12"), std::string::npos) << run.report;
}

TEST(SauceRun, TheHtmlPageTakesItsTitleAndAuthor) {
  const Outcome run =
      RunWith(kText + "\x1a" + Record("A \"<b>\" & \x82", "Me & you", 0), {"--format=html"});
  // Title and author are escaped, quotes included, since either could otherwise break out of its
  // tag or attribute. The two lines are matched as one string to fix their order.
  EXPECT_NE(run.output.find("<title>A &quot;&lt;b&gt;&quot; &amp; é</title>\n"
                            "<meta name=\"author\" content=\"Me &amp; you\">\n"),
            std::string::npos)
      << run.output;
  // A record without a title leaves the file's name; without an author, no meta.
  const Outcome untitled = RunWith(kText + "\x1a" + Record("", "", 0), {"--format=html"});
  // With <style> directly after the title there is no room for an author line.
  EXPECT_NE(untitled.output.find("<title>IN.PCB</title>\n<style>"), std::string::npos)
      << untitled.output;
}

TEST(SauceRun, IceAutoFollowsTheRecordsFlag) {
  // The same C background read two ways: as blink, the 8 becomes class k and background 4 is left;
  // as ice, the whole digit stays as bC.
  const std::string blink = "<span class=\"f1 b4 k\">Hi";
  const std::string bright = "<span class=\"f1 bC\">Hi";
  struct Case {
    std::string input;
    std::vector<std::string> options;
    std::string expected;
  };
  // The record's flag counts only when --ice=auto asks for it: flag 1 without the option still
  // blinks, and plain --ice gives bright backgrounds even with flag 0.
  for (const Case& c : {
           Case{kText + "\x1a" + Record("T", "A", 1), {"--ice=auto"}, bright},
           Case{kText + "\x1a" + Record("T", "A", 0), {"--ice=auto"}, blink},
           Case{kText, {"--ice=auto"}, blink},
           Case{kText + "\x1a" + Record("T", "A", 1), {}, blink},
           Case{kText + "\x1a" + Record("T", "A", 0), {"--ice"}, bright},
           Case{kText + "\x1a" + Record("T", "A", 1), {"--ice", "--ice=auto"}, bright},
       }) {
    std::vector<std::string> options = c.options;
    options.push_back("--format=html");
    const Outcome run = RunWith(c.input, options);
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
  // A value that --ice does not know is a usage error, not a silent default.
  EXPECT_EQ(RunWith(kText, {"--ice=on"}).exit_code, 2);
}

}  // namespace
}  // namespace codewash
