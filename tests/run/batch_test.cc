// Many files in one call with -d: the same bytes as runs of one file each, failures that stop
// only their own file, and reports in argument order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/forwarding_host.h"
#include "startup/run_codewash.h"
#include "support/sim_host.h"

namespace codewash {
namespace {

// Runs whole batches on a simulated machine and holds each converted file to the bytes that a run
// of that file alone gives. AddInputs puts the same four files on a fresh SimHost, a test adds its
// own files, faults or signal before the run, and RunArguments gives the exit code. What the run
// left is then read back from the machine: files, notices, statuses, operations and open handles.
// Alone gets the expected text from the program itself, so these tests check that a batch agrees
// with single runs, not that the conversion is right.
const std::vector<std::pair<std::string, std::string>> kInputs = {
    {"GEN/BLT1", "@X0FHello @USER@\r\n@CLS@\r\nplain\r\n"},
    {"GEN/BLT2", "@X1FTwo\r\n\r\n@POS:10@x\r\n"},
    {"GEN/WELCOME", "Welcome @FIRST@ from @CITY@\r\n"},
    {"OTHER/NEWS", "news @SYSDATE@\r\n\r\nend\r\n"},
};

void AddInputs(SimHost& sim) {
  for (const auto& [name, text] : kInputs) sim.AddFile(name, text);
}

// What a run of one file alone writes.
std::string Alone(const std::vector<std::string>& options, const std::string& word) {
  // A machine of its own, so nothing the batch wrote, and no fault set for it, can reach the
  // expected text.
  SimHost sim;
  sim.terminal = false;
  AddInputs(sim);
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {"-o", "ALONE.TXT", word});
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. A failed
  // run is reported with its word, and the text is still returned.
  EXPECT_EQ(sim.RunArguments(arguments), 0) << word;
  return sim.FileText("ALONE.TXT");
}

TEST(Batch, EveryOutputIsThatOfARunOfTheFileAlone) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> words;
  };
  // The first two cases differ only in the number of jobs, so both must give the same bytes. The
  // third names the words once for all files and adds one more to a single file.
  for (const Case& c : {
           Case{{"-j", "1"}, {"gen/blt1", "GEN/BLT2;RBLANK", "gen/Welcome;UPCASE", "other/news"}},
           Case{{"-j", "3"}, {"gen/blt1", "GEN/BLT2;RBLANK", "gen/Welcome;UPCASE", "other/news"}},
           Case{{"--words=RBLANK,LOCASE"}, {"gen/blt1", "GEN/BLT2", "other/news;ENCRIPT"}},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    SimHost sim;
    AddInputs(sim);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-d", "txt"});
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(sim.RunArguments(arguments), 0);
    for (const std::string& word : c.words) {
      // The words after the semicolon are no part of the name: "GEN/BLT2;RBLANK" gives the name
      // GEN/BLT2 and the output TXT/BLT2. Without a semicolon, find gives npos and substr keeps
      // the whole word.
      const std::string name = word.substr(0, word.find(';'));
      const std::string output = "TXT/" + name.substr(name.find('/') + 1);
      std::vector<std::string> alone_options;
      // Only --words changes the bytes, so only it is handed to the single run; -j belongs to the
      // batch.
      if (!c.options.empty() && c.options[0].starts_with("--words")) alone_options = c.options;
      EXPECT_EQ(sim.FileText(output), Alone(alone_options, word)) << output;
    }
    // Strip.$$$ is where a run without -o or -d writes, so a batch must not leave one behind.
    EXPECT_FALSE(sim.Exists("Strip.$$$"));
    EXPECT_TRUE(sim.notices().empty());
    EXPECT_EQ(sim.frames(), 0);
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

TEST(Batch, AFormatAddsItsExtensionToEveryOutput) {
  for (const auto& [format, extension] :
       {std::pair{"text", ""}, std::pair{"utf8", ".txt"}, std::pair{"ansi", ".ans"},
        std::pair{"html", ".html"}, std::pair{"html-fragment", ".html"}, std::pair{"pipe", ".pip"},
        std::pair{"ctrl-a", ".msg"}, std::pair{"pcboard", ".pcb"}}) {
    SCOPED_TRACE(format);
    const std::string option = std::string("--format=") + format;
    SimHost sim;
    AddInputs(sim);
    EXPECT_EQ(sim.RunArguments({option, "-d", "out", "gen/blt1", "GEN/BLT2;RBLANK"}), 0);
    // The single run gets the same format but writes to ALONE.TXT, so only the name may differ
    // from the batch's output, never the bytes.
    EXPECT_EQ(sim.FileText(std::string("OUT/BLT1") + extension), Alone({option}, "gen/blt1"));
    EXPECT_EQ(sim.FileText(std::string("OUT/BLT2") + extension),
              Alone({option}, "GEN/BLT2;RBLANK"));
    // With an extension, the bare name must not be made as well. For "text" the extension is empty
    // and OUT/BLT1 is the output itself, so the check would be wrong there.
    if (*extension != '\0') {
      EXPECT_FALSE(sim.Exists("OUT/BLT1"));
    }
  }
}

TEST(Batch, AFailingFileStopsOnlyItselfAndTheFirstFailureGivesTheCode) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    SimHost sim;
    AddInputs(sim);
    // The fault is tied to one output by name, so the files before and after gen/blt2 must come
    // out as if it were not there.
    sim.AddFault({.op = SimHost::Op::kWrite, .name = "TXT\\BLT2", .code = 61, .times = 100});
    // Two files fail, gen/missing with 53 and gen/blt2 with 61. The first in argument order gives
    // the code, with four jobs too, whichever of them ends first.
    EXPECT_EQ(sim.RunArguments(
                  {"-j", jobs, "-d", "txt", "gen/blt1", "gen/missing", "gen/blt2", "gen/welcome"}),
              53);
    // The notices keep argument order as well, and name each file as the user typed it.
    EXPECT_EQ(sim.notices(), (std::vector<std::string>{"codewash: gen/missing: no such file",
                                                       "codewash: gen/blt2: disk full"}));
    EXPECT_EQ(sim.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
    EXPECT_EQ(sim.FileText("TXT/WELCOME"), Alone({}, "gen/welcome"));
    EXPECT_FALSE(sim.Exists("TXT/MISSING"));
    // The write failure has its record in the error log, as a run of its own would.
    EXPECT_NE(sim.FileText("\\BRAMBLE.ERR").find("Disk full\r\n  Error Code 0:4\r\n"),
              std::string::npos);
    EXPECT_EQ(sim.open_handles(), 0);
  }
}

// A signal while the batch runs ends it with the signal's code, whatever failed before: the
// file done is in place, and neither the one it cut nor the one after is made.
TEST(Batch, ASignalEndsItWithItsCode) {
  // One job, so that the operations come in the same order in both runs below and a place counted
  // in the first is the same place in the second.
  const std::vector<std::string> arguments = {"-j",          "1",        "-d",       "txt",
                                              "gen/missing", "gen/blt1", "gen/blt2", "gen/welcome"};
  // A run without a signal, to learn at which operation the first good output is put in place.
  SimHost clean;
  AddInputs(clean);
  ASSERT_EQ(clean.RunArguments(arguments), 53);
  const std::vector<std::string>& operations = clean.operations();
  const auto commit = std::find(operations.begin(), operations.end(), "COMMIT TXT\\BLT1");
  // Must stop the test here: with no such operation the count below would be taken from the end
  // iterator, and the signal would not fall where the test means it to.
  ASSERT_NE(commit, operations.end());
  SimHost sim;
  AddInputs(sim);
  // The index counts from 0, so one is added to take in the commit itself: if it stands at index
  // 9, the signal comes after 10 operations, with TXT\BLT1 already in place.
  sim.SignalAfterOperations(static_cast<std::size_t>(commit - operations.begin()) + 1, 15);
  // This is 143. The missing file had failed with 53 before, but the signal's code goes first.
  EXPECT_EQ(sim.RunArguments(arguments), 128 + 15);
  EXPECT_EQ(sim.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
  EXPECT_FALSE(sim.Exists("TXT/BLT2"));
  EXPECT_FALSE(sim.Exists("TXT/WELCOME"));
  EXPECT_EQ(sim.open_handles(), 0);
}

TEST(Batch, AnOutputThatIsAnInputOrTakenTwiceIsRefused) {
  SimHost sim;
  AddInputs(sim);
  sim.AddFile("TXT/BLT1", "the input in the output folder\r\n");
  // Two refusals of different kinds: txt/blt1 would be written over itself, and other/blt2 would
  // take the output of gen/blt2. No OTHER/BLT2 exists here, yet the notice speaks of the name and
  // not of a missing file.
  EXPECT_EQ(sim.RunArguments({"-d", "txt", "gen/welcome", "txt/blt1", "gen/blt2", "other/blt2"}),
            58);
  EXPECT_EQ(sim.notices(),
            (std::vector<std::string>{
                "codewash: txt/blt1: refused: its output txt/blt1 is the input itself",
                "codewash: other/blt2: refused: an earlier input has the same file name"}));
  // The refused input must keep its bytes.
  EXPECT_EQ(sim.FileText("TXT/BLT1"), "the input in the output folder\r\n");
  EXPECT_EQ(sim.FileText("TXT/BLT2"), Alone({}, "gen/blt2"));
}

TEST(Batch, AFileWhereTheFolderShouldBeSaysTheFolderWasForgotten) {
  SimHost sim;
  AddInputs(sim);
  // Opening this name to append fails with 58, which is also the code the run must end with.
  sim.AddFault({.op = SimHost::Op::kOpenAppend, .name = "GEN\\WELCOME", .code = 58});
  // The folder was left out, so -d takes gen/welcome as its value and gen/blt1 remains as the only
  // input.
  EXPECT_EQ(sim.RunArguments({"-d", "gen/welcome", "gen/blt1"}), 58);
  EXPECT_EQ(sim.notices(), std::vector<std::string>{
                               "codewash: gen/welcome: cannot create the folder: a file has that "
                               "name; -d takes the folder first: codewash -d DIR FILE..."});
}

TEST(Batch, NamesThatDifferOnlyInCaseAreOneOutput) {
  SimHost sim;
  AddInputs(sim);
  // The second file does exist, so its refusal can come only from the name it shares with the
  // first.
  sim.AddFile("OTHER/BLT2", "a second blt2\r\n");
  EXPECT_EQ(sim.RunArguments({"-d", "txt", "gen/blt2", "other/BLT2"}), 58);
  EXPECT_EQ(sim.notices(), (std::vector<std::string>{
                               "codewash: other/BLT2: refused: an earlier input has the same file "
                               "name"}));
  EXPECT_EQ(sim.FileText("TXT/BLT2"), Alone({}, "gen/blt2"));
}

// Of the inputs whose file names differ at most in case, the first in argument order has the
// output and every later one is refused, among inputs refused for having no file name.
TEST(Batch, TheFirstInputOfAFileNameHasItsOutput) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    SimHost sim;
    AddInputs(sim);
    // BLT1 stands at places 2, 4 and 8 in three spellings, and WELCOME at 1 and 6, the second time
    // with a word after it that must not hide the match. "gen/" ends in a slash and "-" is
    // standard input, so neither gives an output name.
    EXPECT_EQ(
        sim.RunArguments({"-j", jobs, "-d", "txt", "gen/welcome", "gen/blt1", "gen/",
                          "elsewhere/BLT1", "gen/blt2", "more/Welcome;RBLANK", "-", "last/bLt1"}),
        58);
    // Both kinds of refusal are mixed in argument order, with any number of jobs. The notice for
    // more/Welcome leaves out its ";RBLANK".
    EXPECT_EQ(sim.notices(),
              (std::vector<std::string>{
                  "codewash: gen/: has no file name for its output in txt",
                  "codewash: elsewhere/BLT1: refused: an earlier input has the same file name",
                  "codewash: more/Welcome: refused: an earlier input has the same file name",
                  "codewash: -: has no file name for its output in txt",
                  "codewash: last/bLt1: refused: an earlier input has the same file name"}));
    EXPECT_EQ(sim.FileText("TXT/WELCOME"), Alone({}, "gen/welcome"));
    EXPECT_EQ(sim.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
    EXPECT_EQ(sim.FileText("TXT/BLT2"), Alone({}, "gen/blt2"));
  }
}

TEST(Batch, OnATerminalAProgressLineThenASummary) {
  SimHost sim;
  AddInputs(sim);
  sim.errors_to_terminal = true;
  EXPECT_EQ(sim.RunArguments({"-d", "txt", "gen/blt1", "gen/nosuch", "gen/blt2"}), 53);
  // The summary comes last and counts the failed file among the three.
  EXPECT_EQ(sim.notices(),
            (std::vector<std::string>{"codewash: gen/nosuch: no such file", "3 files, 1 failed"}));
  // back() on an empty vector is undefined, so the test must stop here if no status was shown.
  ASSERT_FALSE(sim.statuses().empty());
  EXPECT_EQ(sim.statuses().back(), "");  // erased before the summary
  EXPECT_EQ(sim.frames(), 0);

  // The same terminal with -q: neither the progress line nor the summary may appear.
  SimHost quiet;
  AddInputs(quiet);
  quiet.errors_to_terminal = true;
  EXPECT_EQ(quiet.RunArguments({"-q", "-d", "txt", "gen/blt1"}), 0);
  EXPECT_TRUE(quiet.notices().empty());
  EXPECT_TRUE(quiet.statuses().empty());
}

TEST(Batch, TheCodesReportHasOneLineAFileInArgumentOrder) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    SimHost sim;
    AddInputs(sim);
    EXPECT_EQ(sim.RunArguments({"-j", jobs, "--report=codes.json", "-d", "txt", "gen/welcome",
                                "gen/blt1", "other/news"}),
              0);
    const std::string report = sim.FileText("CODES.JSON");
    const std::size_t welcome = report.find("WELCOME");
    const std::size_t blt1 = report.find("BLT1");
    const std::size_t news = report.find("NEWS");
    // find gives npos, the largest value, for a name that is not there. A missing WELCOME or BLT1
    // therefore fails one of these comparisons, but a missing NEWS would pass both, hence the
    // third check.
    EXPECT_LT(welcome, blt1) << report;
    EXPECT_LT(blt1, news) << report;
    EXPECT_NE(news, std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << report;
    EXPECT_TRUE(sim.notices().empty());
  }
}

// The simulated machine taken by many threads at once, as the real one is: every call goes
// to it under one lock, and a wait lets the others in. The first waits meet until `meeting`
// of them are inside at once, or not for long: then they stop trying.
class ManyThreadsHost : public ForwardingHost {
 public:
  ManyThreadsHost(SimHost& sim, int meeting) : ForwardingHost(sim), meeting_(meeting) {}
  // Read without meeting_lock_, so ask only after the run has returned.
  bool met() const { return met_; }

  bool CallableFromManyThreads() override { return true; }
  void Idle() override {
    // The wait is passed on before meeting_lock_ is taken, so no thread holds the meeting's lock
    // while it is inside the simulated machine.
    ForwardingHost::Idle();
    std::unique_lock lock(meeting_lock_);
    // Once the meeting has happened or failed, later waits are only passed on.
    if (met_ || gave_up_) return;
    ++inside_;
    // With a meeting of 3, the first two threads see 1 and 2 and sleep; the third makes it 3, sets
    // met_ and wakes them. Its own wait then returns at once, as the condition already holds.
    met_ = inside_ >= meeting_;
    meeting_place_.notify_all();
    // wait_for lets go of the lock while it sleeps, so the others can come in, and tests met_
    // again at each waking. It gives false only when the ten seconds end with met_ still unset;
    // gave_up_ then spares later waits the same delay.
    if (!meeting_place_.wait_for(lock, std::chrono::seconds(10), [&] { return met_; })) {
      gave_up_ = true;
    }
    // Leaving is counted too, so inside_ holds the threads waiting now and not the waits so far:
    // one thread that waits three times never makes a meeting of 3.
    --inside_;
  }

 protected:
  // The returned lock owns calls_ until the caller lets it go, which keeps a whole call under it.
  std::unique_lock<std::mutex> Hold() override { return std::unique_lock(calls_); }

 private:
  const int meeting_;
  // calls_ guards the simulated machine; meeting_lock_ guards inside_, met_ and gave_up_.
  std::mutex calls_, meeting_lock_;
  std::condition_variable meeting_place_;
  int inside_ = 0;
  bool met_ = false, gave_up_ = false;
};

TEST(Batch, FilesWaitingOutADenialWaitSideBySide) {
  SimHost sim;
  AddInputs(sim);
  for (const char* output : {"TXT\\BLT1", "TXT\\BLT2", "TXT\\WELCOME"}) {
    // Each output is denied twice and then let through, so every file has to wait and can still
    // succeed.
    sim.AddFault({.op = SimHost::Op::kOpenAppend, .name = output, .code = 70, .times = 2});
  }
  // Three is both the number of jobs and of denied files. A larger meeting could never fill, and
  // files that waited one after another would never have three inside.
  ManyThreadsHost host(sim, 3);
  EXPECT_EQ(RunCodewash(host, {"-j", "3", "-d", "txt", "gen/blt1", "gen/blt2", "gen/welcome"}), 0);
  EXPECT_TRUE(host.met()) << "the waits for another try did not overlap";
  EXPECT_EQ(sim.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
  EXPECT_EQ(sim.FileText("TXT/BLT2"), Alone({}, "gen/blt2"));
  EXPECT_EQ(sim.FileText("TXT/WELCOME"), Alone({}, "gen/welcome"));
  EXPECT_EQ(sim.open_handles(), 0);
}

// The inputs may come as a list, as tar -T takes one: after the arguments, in the list's order.
TEST(Batch, ListedInputsJoinTheArgumentsInOrder) {
  using namespace std::string_literals;
  struct Case {
    std::vector<std::string> options;
    std::string list_file;  // SimHost::kStandardInputFile for "-"
    std::string list;
  };
  const std::string stdin_file = SimHost::kStandardInputFile;
  // Each list holds the same three names, with or without an end mark after the last and with
  // empty entries in two of them. The s suffix keeps the NUL bytes: a plain literal turned into a
  // string would end at the first one.
  const Case cases[] = {
      {{"--files-from=LIST"}, "LIST", "gen/blt2;RBLANK\ngen/welcome\n\nother/news"},
      {{"--files-from", "-"}, stdin_file, "gen/blt2;RBLANK\ngen/welcome\nother/news\n"},
      {{"-0", "--files-from=-"}, stdin_file, "gen/blt2;RBLANK\0gen/welcome\0other/news\0"s},
      {{"--null", "--files-from=list"}, "LIST", "gen/blt2;RBLANK\0\0gen/welcome\0other/news"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    for (const char* jobs : {"1", "3"}) {
      SimHost sim;
      AddInputs(sim);
      sim.AddFile(c.list_file, c.list);
      std::vector<std::string> arguments = c.options;
      arguments.insert(arguments.end(), {"-j", jobs, "--report=codes.json", "-d", "txt"});
      // Given after the list option, yet it must come before the listed files in the report.
      arguments.push_back("gen/blt1");
      EXPECT_EQ(sim.RunArguments(arguments), 0);
      EXPECT_TRUE(sim.notices().empty());
      EXPECT_EQ(sim.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
      EXPECT_EQ(sim.FileText("TXT/BLT2"), Alone({}, "gen/blt2;RBLANK"));
      EXPECT_EQ(sim.FileText("TXT/WELCOME"), Alone({}, "gen/welcome"));
      EXPECT_EQ(sim.FileText("TXT/NEWS"), Alone({}, "other/news"));
      const std::string report = sim.FileText("CODES.JSON");
      EXPECT_LT(report.find("BLT1"), report.find("BLT2")) << report;
      EXPECT_LT(report.find("BLT2"), report.find("WELCOME")) << report;
      EXPECT_LT(report.find("WELCOME"), report.find("NEWS")) << report;
      // One line for the argument and three for the listed names; the empty entries add none.
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
      EXPECT_EQ(sim.open_handles(), 0);
    }
  }
}

TEST(Batch, AListThatCannotBeReadEndsTheBatchBeforeAnyFile) {
  SimHost missing;
  AddInputs(missing);
  // gen/blt1 is a good input, but it must not run when the list cannot be opened.
  EXPECT_EQ(missing.RunArguments({"--files-from=NOLIST", "-d", "txt", "gen/blt1"}), 53);
  EXPECT_EQ(
      missing.notices(),
      std::vector<std::string>{"codewash: NOLIST: cannot read the list of files: no such file"});
  EXPECT_FALSE(missing.Exists("TXT/BLT1"));

  SimHost failing;
  AddInputs(failing);
  failing.AddFile("LIST", "gen/blt1\n");
  failing.AddFault({.op = SimHost::Op::kRead, .name = "LIST", .code = 70, .times = 100});
  // Here the list opens and then fails to read. Only a failure is asked for, not a certain code.
  EXPECT_NE(failing.RunArguments({"--files-from=LIST", "-d", "txt"}), 0);
  EXPECT_FALSE(failing.Exists("TXT/BLT1"));
  EXPECT_EQ(failing.open_handles(), 0);

  // An empty list is a batch of no files.
  SimHost empty;
  empty.AddFile(SimHost::kStandardInputFile, "");
  empty.errors_to_terminal = true;
  EXPECT_EQ(empty.RunArguments({"--files-from=-", "-d", "txt"}), 0);
  EXPECT_EQ(empty.notices(), std::vector<std::string>{"0 files, 0 failed"});
}

// A list is read to plan the batch and again as its files run: names equal ignoring case are
// refused wherever they stand, an empty list file is a batch of no files, and a list that
// fails as the files run ends the batch after the files before, with its code.
TEST(Batch, AListReadAgainAsTheFilesRun) {
  SimHost clash;
  AddInputs(clash);
  clash.AddFile("OTHER/BLT1", "another blt1\r\n");
  // other/BLT1 clashes with the argument gen/blt1, and gen/Blt2 with the first line of this same
  // list, so names are compared across both sources.
  clash.AddFile("LIST", "gen/blt2\nother/BLT1\ngen/Blt2;RBLANK\n");
  EXPECT_EQ(clash.RunArguments({"--files-from=LIST", "-d", "txt", "gen/blt1"}), 58);
  EXPECT_EQ(clash.notices(),
            (std::vector<std::string>{
                "codewash: other/BLT1: refused: an earlier input has the same file name",
                "codewash: gen/Blt2: refused: an earlier input has the same file name"}));
  EXPECT_EQ(clash.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
  // The text without RBLANK shows that the first gen/blt2 made the output and not the refused one.
  EXPECT_EQ(clash.FileText("TXT/BLT2"), Alone({}, "gen/blt2"));

  SimHost empty;
  // Two empty lines hold no name, so the batch has no files although the list has bytes.
  empty.AddFile("LIST", "\n\n");
  empty.errors_to_terminal = true;
  EXPECT_EQ(empty.RunArguments({"--files-from=LIST", "-d", "txt"}), 0);
  EXPECT_EQ(empty.notices(), std::vector<std::string>{"0 files, 0 failed"});
  EXPECT_TRUE(empty.statuses().empty());

  SimHost failing;
  AddInputs(failing);
  failing.AddFile("LIST", "gen/blt2\n");
  // The two readings before the files run take two reads each: the names, then the end.
  failing.AddFault({.op = SimHost::Op::kRead, .name = "LIST", .code = 70, .skip = 4, .times = 9});
  // Two readings of two reads make the 4 skipped, so the fifth read, the first one as the files
  // run, fails. gen/blt1 comes from the arguments and is done before the list is needed.
  EXPECT_EQ(failing.RunArguments({"--files-from=LIST", "-d", "txt", "gen/blt1"}), 70);
  ASSERT_EQ(failing.notices().size(), 1u);
  EXPECT_TRUE(failing.notices()[0].starts_with("codewash: LIST: cannot read the list of files: "))
      << failing.notices()[0];
  EXPECT_EQ(failing.FileText("TXT/BLT1"), Alone({}, "gen/blt1"));
  EXPECT_FALSE(failing.Exists("TXT/BLT2"));
  EXPECT_EQ(failing.open_handles(), 0);
}

}  // namespace
}  // namespace codewash
