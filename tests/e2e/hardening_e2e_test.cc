// The real program against an adversary: signals while the input stalls or the failure report
// pauses, closed standard descriptors, pipes where files are expected, a planted link under the
// work file's name, and terminals that cannot draw the screen.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/pty_terminal.h"
#include "e2e/sandbox.h"
#include "support/scratch_dir.h"
#include "support/source_files.h"

namespace codewash {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment() {
  std::vector<std::string> env = PtyTerminal::Utf8Environment();
  env.push_back("TZ=UTC");
  return env;
}

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool Eventually(const std::function<bool()>& done, milliseconds timeout = kPatience) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// A child without a terminal whose process id the test holds, so it can be signalled.
class Background {
 public:
  /// Starts `argv` in `cwd`: standard input /dev/null, standard output and error into
  /// `out_path` and `err_path`, every signal at its default, no core file on a signal.
  Background(const std::vector<std::string>& argv, const std::string& cwd,
             const std::string& out_path, const std::string& err_path) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> env = Environment();
    std::vector<char*> vars;
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(args[0], args.data(), vars.data());
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && !exit_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  /// The exit code, or minus the signal that killed it; empty on timeout.
  std::optional<int> WaitExit(milliseconds timeout = kPatience) {
    Eventually(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
          return true;
        },
        timeout);
    return exit_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_;
};

// The write end of a FIFO, opened once the program opens it for reading.
int OpenWriter(const std::string& fifo) {
  int fd = -1;
  Eventually([&] { return (fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

constexpr int kLines = 500;

struct SignalCase {
  int signal;
  bool terminal;
};

std::string Describe(const SignalCase& c) {
  return std::string(strsignal(c.signal)) + (c.terminal ? " in a terminal" : " without one");
}

const SignalCase kSignalCases[] = {{SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},
                                   {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}};

// Sends the signal as a user would: Ctrl-C at a terminal, else kill.
// The process started, or the first of its descendants that runs the program.
pid_t ProgramUnder(pid_t pid) {
  for (int depth = 0; depth < 4; ++depth) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "codewash") return pid;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = 0;
    if (!(children >> child)) return pid;
    pid = child;
  }
  return pid;
}

void SendSignal(const SignalCase& c, PtyTerminal& terminal, pid_t pid) {
  if (c.terminal && c.signal == SIGINT) {
    terminal.SendKeys("\x03");
  } else {
    kill(pid, c.signal);
  }
}

TEST(Signals, EndTheRunWithTheLinesDoneWhileTheInputStalls) {
  signal(SIGPIPE, SIG_IGN);
  for (const SignalCase& c : kSignalCases) {
    SCOPED_TRACE(Describe(c));
    ScratchDir work, out;
    const std::string fifo = work / "IN.PCB";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PtyTerminal terminal;
    std::optional<Background> background;
    if (c.terminal) {
      terminal.Run({CODEWASH_BINARY, "in.pcb"}, Environment(), work.path());
    } else {
      background.emplace(std::vector<std::string>{CODEWASH_BINARY, "in.pcb"}, work.path(),
                         out / "out", out / "err");
    }
    const pid_t pid = c.terminal ? terminal.pid() : background->pid();
    const int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0);
    WriteAll(writer, Lines(kLines));
    // Every line is done once the pipe is empty and the program waits for more. With a
    // terminal the screen shows the last line although no further line comes.
    if (c.terminal) {
      ASSERT_TRUE(terminal.WaitForText("line " + std::to_string(kLines))) << terminal.ScreenText();
    }
    ASSERT_TRUE(Eventually([&] {
      int queued = -1;
      return ioctl(writer, FIONREAD, &queued) == 0 && queued == 0 && ProcessState(pid) == 'S';
    }));
    SendSignal(c, terminal, pid);
    std::optional<int> code;
    if (c.terminal) {
      const auto exit = terminal.WaitExit();
      if (exit) code = exit->code;
      EXPECT_TRUE(terminal.CursorVisible());
      EXPECT_TRUE(terminal.PenIsDefault());
    } else {
      code = background->WaitExit();
    }
    close(writer);
    ASSERT_TRUE(code.has_value()) << "the signal did not end the run";
    EXPECT_EQ(*code, 128 + c.signal);
    EXPECT_EQ(work.Read("Strip.$$$"), Lines(kLines));
  }
}

// Out of memory on a line that never ends: the failure report pauses, and a signal then
// ends the run with the lines before it on disk.
TEST(Signals, DuringTheFailurePauseKeepTheLinesBeforeTheFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a memory limit and a sanitizer do not mix";
#endif
  // The failure goes to the error log in "/": a sandbox keeps it from the machine's own.
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  signal(SIGPIPE, SIG_IGN);
  for (const SignalCase& c : kSignalCases) {
    // Without a terminal no signal is sent (below): one such run is enough.
    if (!c.terminal && c.signal != SIGINT) continue;
    SCOPED_TRACE(Describe(c));
    Sandbox sandbox;
    ScratchDir out;
    const ScratchDir& work = sandbox.work();
    const std::string fifo = work / "IN.PCB";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> argv = sandbox.Command(
        sandbox.WithWork(), {"/bin/sh", "-c", "ulimit -v 400000; exec /opt/codewash in.pcb"});
    PtyTerminal terminal;
    std::optional<Background> background;
    if (c.terminal) {
      terminal.Run(argv, Environment(), work.path());
    } else {
      background.emplace(argv, work.path(), out / "out", out / "err");
    }
    const pid_t pid = c.terminal ? terminal.pid() : background->pid();
    const int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0);
    WriteAll(writer, Lines(kLines));
    std::atomic<bool> stop{false};
    std::thread flood([&] {
      const std::string block(1 << 20, 'x');
      while (!stop) {
        if (write(writer, block.data(), block.size()) <= 0) return;
      }
    });
    const bool reported =
        c.terminal ? terminal.WaitForText("Out of memory")
                   : Eventually([&] { return out.Read("err").find("Out of memory") == 0; });
    stop = true;
    std::optional<int> code;
    if (c.terminal) {
      // To the program itself, not to the sandbox around it (a Ctrl-C would reach both).
      if (reported) kill(ProgramUnder(pid), c.signal);
      const auto exit = terminal.WaitExit();
      if (exit) code = exit->code;
    } else {
      // Without a terminal there is no pause for anyone to watch: the report ends the run at
      // once with its code, with no signal needed. One sent now could only meet the program
      // on its way out, which proves nothing.
      code = background->WaitExit();
    }
    if (!code) kill(pid, SIGKILL);
    flood.join();
    close(writer);
    ASSERT_TRUE(reported);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, c.terminal ? 128 + c.signal : 7);
    EXPECT_EQ(work.Read("Strip.$$$"), Lines(kLines));
  }
}

// The names in `folder`, "." and ".." left out.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// True when some thread of `pid` sleeps in a kernel function whose name holds one of `where`.
bool SomeThreadWaitsIn(pid_t pid, const std::vector<std::string>& where) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const std::string& task : Entries(tasks)) {
    std::ifstream wchan(tasks + "/" + task + "/wchan");
    std::string name;
    std::getline(wchan, name);
    for (const std::string& w : where) {
      if (name.find(w) != std::string::npos) return true;
    }
  }
  return false;
}

// Every signal whose default would kill the program, once or (for those that ask it to end)
// a second time: the temporary the output is written into goes, the output keeps its old
// bytes, and the parent still sees the run ended by the signal.
TEST(Signals, NoneLeavesATemporaryBesideTheOutput) {
  struct Case {
    std::vector<int> signals;  // sent while the program is stopped, so all of them meet it
    bool killed;               // it dies of the signal, rather than ending by its own path
  };
  std::vector<Case> cases = {{{SIGINT}, false},
                             {{SIGTERM}, false},
                             {{SIGHUP}, false},
                             {{SIGINT, SIGTERM}, true},
                             {{SIGHUP, SIGINT}, true}};
  for (int signal : {SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
                     SIGVTALRM, SIGXCPU}) {
    cases.push_back({{signal}, true});
  }
  for (const Case& c : cases) {
    std::string what;
    for (int signal : c.signals) what += std::string(strsignal(signal)) + "; ";
    SCOPED_TRACE(what);
    ScratchDir work, out;
    const std::string fifo = work / "IN.PCB";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    work.Write("OUT.TXT", "old\r\n");
    Background child({CODEWASH_BINARY, "-q", "-o", "out.txt", "in.pcb"}, work.path(), out / "out",
                     out / "err");
    const int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0);
    WriteAll(writer, Lines(kLines));
    // The lines sit in the temporary while the program waits for more.
    ASSERT_TRUE(Eventually([&] {
      int queued = -1;
      return ioctl(writer, FIONREAD, &queued) == 0 && queued == 0 &&
             Entries(work.path()).size() == 3 && ProcessState(child.pid()) == 'S';
    }));
    kill(child.pid(), SIGSTOP);
    ASSERT_TRUE(Eventually([&] { return ProcessState(child.pid()) == 'T'; }));
    for (int signal : c.signals) kill(child.pid(), signal);
    kill(child.pid(), SIGCONT);
    const std::optional<int> code = child.WaitExit();
    close(writer);
    ASSERT_TRUE(code.has_value()) << "the signal did not end the run";
    if (c.killed) {
      EXPECT_TRUE(std::find(c.signals.begin(), c.signals.end(), -*code) != c.signals.end())
          << *code;
    } else {
      EXPECT_EQ(*code, 128 + c.signals.front());
    }
    EXPECT_EQ(Entries(work.path()), (std::set<std::string>{"IN.PCB", "OUT.TXT"}));
    EXPECT_EQ(work.Read("OUT.TXT"), "old\r\n");
  }
}

// A signal that kills the program on a terminal leaves the terminal as the program found it,
// as a second Ctrl-C does: the cursor shown and the colours plain.
TEST(Signals, ThatKillGiveTheTerminalBack) {
  for (int signal : {SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir work;
    const std::string fifo = work / "IN.PCB";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PtyTerminal terminal;
    terminal.Run({CODEWASH_BINARY, "in.pcb"}, Environment(), work.path());
    const int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0);
    WriteAll(writer, Lines(kLines));
    ASSERT_TRUE(terminal.WaitForText("line " + std::to_string(kLines))) << terminal.ScreenText();
    terminal.Signal(signal);
    const auto exit = terminal.WaitExit();
    close(writer);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->signal, signal);
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_TRUE(terminal.PenIsDefault());
  }
}

// A batch whose worker waits on a pipe (one nobody writes, one nobody opens for reading, one
// whose reader takes nothing) ends at the signal: the file before it is done and in place,
// and no temporary is left.
TEST(Signals, EndABatchWhateverItsWorkerWaitsOn) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    bool input_pipe;   // the second input is a pipe without a writer
    bool output_pipe;  // the second output is a pipe already there
    bool reader;       // which a reader holds open without reading
    std::vector<std::string> waits;
  };
  const Case cases[] = {
      {"an input pipe without a writer", true, false, false, {"wait_for_partner", "fifo_open"}},
      {"an output pipe without a reader", false, true, false, {"wait_for_partner", "fifo_open"}},
      {"an output pipe whose reader takes nothing", false, true, true, {"pipe_write"}},
  };
  std::string big;
  while (big.size() < (1 << 20)) big += Lines(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    ScratchDir out;
    const ScratchDir& work = sandbox.work();
    work.Write("FIRST.PCB", "one @X1Ftwo\r\n");
    if (c.input_pipe) {
      ASSERT_EQ(mkfifo((work / "SECOND.PCB").c_str(), 0600), 0);
    } else {
      work.Write("SECOND.PCB", big);
    }
    work.MakeFolder("OUT");
    if (c.output_pipe) {
      ASSERT_EQ(mkfifo((work / "OUT/SECOND.PCB").c_str(), 0600), 0);
    }
    const int reader =
        c.reader ? open((work / "OUT/SECOND.PCB").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    Background child(sandbox.Command(sandbox.WithWork(), {"/opt/codewash", "-d", "OUT", "-j", "1",
                                                          "FIRST.PCB", "SECOND.PCB"}),
                     work.path(), out / "out", out / "err");
    pid_t program = child.pid();
    ASSERT_TRUE(Eventually([&] {
      program = ProgramUnder(child.pid());
      return work.Read("OUT/FIRST.PCB") == "one two\r\n" && SomeThreadWaitsIn(program, c.waits);
    }));
    kill(program, SIGTERM);
    const std::optional<int> code = child.WaitExit();
    if (reader >= 0) close(reader);
    ASSERT_TRUE(code.has_value()) << "the signal did not end the batch";
    EXPECT_EQ(*code, 128 + SIGTERM) << out.Read("err");
    EXPECT_EQ(work.Read("OUT/FIRST.PCB"), "one two\r\n");
    std::set<std::string> left = {"FIRST.PCB"};
    if (c.output_pipe) left.insert("SECOND.PCB");
    EXPECT_EQ(Entries(work / "OUT"), left);
    struct stat info;
    if (c.output_pipe) {
      ASSERT_EQ(lstat((work / "OUT/SECOND.PCB").c_str(), &info), 0);
      EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
  }
}

// How many descriptors of `pid` lead to `path`.
int DescriptorsOf(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  int count = 0;
  for (const std::string& fd : Entries(fds)) {
    char target[4096];
    const ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) ++count;
  }
  return count;
}

// A big file is read ahead on a thread of its own while the workers and the writing go on: a
// signal while the output waits on its reader ends the run as it ends one read on the thread
// that writes, the text before it in the pipe as far as the pipe took it, the reading stopped
// whatever the other threads wait on, and no temporary left.
TEST(Signals, EndARunReadAheadWhileItsOutputStalls) {
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  signal(SIGPIPE, SIG_IGN);
  std::string big;
  while (big.size() < (8 << 20)) big += Lines(1000);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Sandbox sandbox;
    ScratchDir out;
    const ScratchDir& work = sandbox.work();
    work.Write("BIG.PCB", big);
    ASSERT_EQ(mkfifo((work / "OUT.TXT").c_str(), 0600), 0);
    const int reader = open((work / "OUT.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Background child(
        sandbox.Command(sandbox.WithWork(), {"/opt/codewash", "-j4", "-o", "out.txt", "big.pcb"}),
        work.path(), out / "out", out / "err");
    pid_t program = child.pid();
    // The input open twice, the second time for the reading ahead; the output full.
    ASSERT_TRUE(Eventually([&] {
      program = ProgramUnder(child.pid());
      return DescriptorsOf(program, "/work/BIG.PCB") == 2 &&
             SomeThreadWaitsIn(program, {"pipe_write"});
    }));
    kill(program, signal);
    const std::optional<int> code = child.WaitExit();
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    std::string written;
    char block[65536];
    for (ssize_t n; (n = read(reader, block, sizeof block)) > 0;) written.append(block, n);
    close(reader);
    ASSERT_TRUE(code.has_value()) << "the signal did not end the run";
    EXPECT_EQ(*code, 128 + signal) << out.Read("err");
    EXPECT_FALSE(written.empty());
    EXPECT_LT(written.size(), big.size());
    EXPECT_EQ(big.compare(0, written.size(), written), 0);
    EXPECT_EQ(Entries(work.path()), (std::set<std::string>{"BIG.PCB", "OUT.TXT"}));
  }
}

// Whatever a memory limit cuts short (the worker threads, the reading, a long line's rewrite),
// the run ends as the program ends, with the lines before it: never killed, never hung.
TEST(MemoryLimits, EndARunWithCodeSevenOrLetItFinish) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a memory limit and a sanitizer do not mix";
#endif
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  std::string many, long_line;
  for (int i = 0; many.size() < 12 * 1024 * 1024; ++i) {
    many += "@X1Fline " + std::to_string(i) + " @ENV=A@ for @USER@ on @SYSDATE@\r\n";
  }
  while (long_line.size() < 12 * 1024 * 1024) long_line += "@ENV=A@ @ENV=";
  long_line = "first\r\n" + long_line + "\r\nlast\r\n";
  // The work file, and a coloured format streamed to standard output, which a failure
  // cannot hold back: both end with a whole line.
  const struct {
    const char* options;
    const char* line_end;
  } kOutputs[] = {{"", "\r\n"}, {"--format=ansi -o - ", "\n"}};
  for (const auto& output : kOutputs) {
    for (const std::string* input : {&many, &long_line}) {
      for (const char* limit : {"20000", "40000", "80000", "160000"}) {
        SCOPED_TRACE(std::string(output.options) + (input == &many ? "many lines" : "a long line") +
                     " under " + limit + " KB");
        Sandbox sandbox;
        sandbox.work().Write("IN.PCB", *input);
        const std::string script =
            std::string("ulimit -v ") + limit + "; exec /opt/codewash " + output.options + "in.pcb";
        std::vector<std::string> argv =
            sandbox.Command(sandbox.WithWork(), {"/bin/sh", "-c", script});
        std::vector<std::string> env = Environment();
        env.push_back("A=xy");
        const ProcessResult result = RunWithoutTerminal(argv, env, "");
        ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 7)
            << result.exit_code << ": " << result.err;
        if (result.exit_code == 7) {
          // The DOS report for a DOS-style line; with options in front, the one line alone.
          EXPECT_EQ(result.err.find(*output.options == '\0' ? "Out of memory"
                                                            : "codewash: in.pcb: out of memory\n"),
                    0u)
              << result.err;
          const std::string text =
              *output.options == '\0' ? sandbox.work().Read("Strip.$$$") : result.out;
          EXPECT_TRUE(text.empty() || text.ends_with(output.line_end));
        }
      }
    }
  }
}

// A run of NULs costs no memory however long it is: 300 MB of them under a limit of 80 MB is
// one empty line.
TEST(MemoryLimits, ARunOfNulsTakesNoMoreMemoryThanOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a memory limit and the address sanitizer do not mix";
#endif
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  Sandbox sandbox;
  const std::string script =
      "ulimit -v 80000; head -c 314572800 /dev/zero | /opt/codewash --format=utf8 -o - -";
  const ProcessResult result = RunWithoutTerminal(
      sandbox.Command(sandbox.WithWork(), {"/bin/sh", "-c", script}), Environment(), "");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "\n");
}

// Run with descriptors 0 to 2 closed, the files of the run would take their places and the
// program's messages would land in them: /dev/null stands there instead.
TEST(StandardDescriptors, ClosedOnesTakeNoFileOfTheRun) {
  ScratchDir work, out;
  const std::string fifo = work / "IN.PCB";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Background child(
      {"/bin/sh", "-c", std::string("exec ") + CODEWASH_BINARY + " in.pcb <&- >&- 2>&-"},
      work.path(), out / "out", out / "err");
  const int writer = OpenWriter(fifo);
  ASSERT_GE(writer, 0);
  WriteAll(writer, "one\r\n");
  ASSERT_TRUE(Eventually([&] {
    int queued = -1;
    return ioctl(writer, FIONREAD, &queued) == 0 && queued == 0 && ProcessState(child.pid()) == 'S';
  }));
  for (int fd = 0; fd <= 2; ++fd) {
    SCOPED_TRACE("descriptor " + std::to_string(fd));
    char target[256] = {};
    const std::string link = "/proc/" + std::to_string(child.pid()) + "/fd/" + std::to_string(fd);
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
  }
  kill(child.pid(), SIGTERM);
  EXPECT_EQ(child.WaitExit(), 128 + SIGTERM);
  close(writer);
  EXPECT_EQ(work.Read("Strip.$$$"), "one\r\n");
}

// "-" with standard input closed reads no empty input: the run fails with the bad file
// number and says why, and the output named is not made.
TEST(StandardDescriptors, AClosedStandardInputIsNoEmptyInput) {
  // The failure goes to the error log in "/": a sandbox keeps it from the machine's own.
  if (!SandboxWorks()) GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
  for (const char* output : {"out.txt", "-"}) {
    SCOPED_TRACE(output);
    Sandbox sandbox;
    const std::string script = std::string("exec /opt/codewash -o ") + output + " - <&-";
    const ProcessResult result = RunWithoutTerminal(
        sandbox.Command(sandbox.WithWork(), {"/bin/sh", "-c", script}), Environment(), "");
    EXPECT_EQ(result.exit_code, 52) << result.err;
    EXPECT_NE(result.err.find("codewash: (standard input): cannot open: it is closed\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Entries(sandbox.work().path()).empty());
  }
}

TEST(SpecialFiles, APipeAsTheInputIsReadOnce) {
  ScratchDir work;
  const std::string fifo = work / "IN.PCB";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A one-shot writer: whatever the program opens first gets the data.
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    WriteAll(fd, "one\r\ntwo\r\n");
    close(fd);
  });
  const ProcessResult result =
      RunWithoutTerminal({CODEWASH_BINARY, "in.pcb"}, Environment(), work.path());
  writer.join();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(work.Read("Strip.$$$"), "one\r\ntwo\r\n");
}

TEST(SpecialFiles, StandardInputAndProcessSubstitutionStillWork) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  ScratchDir work;
  struct Case {
    const char* how;
    std::string command;
  };
  const Case cases[] = {
      {"/dev/stdin",
       std::string("printf 'one\\r\\ntwo\\r\\n' | ") + CODEWASH_BINARY + " //dev/stdin"},
      {"process substitution", std::string("run() { ") + CODEWASH_BINARY +
                                   " \"/$1\"; }; run <(printf 'one\\r\\ntwo\\r\\n')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const ProcessResult result =
        RunWithoutTerminal({"/bin/bash", "-c", c.command}, Environment(), work.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(work.Read("Strip.$$$"), "one\r\ntwo\r\n");
  }
}

// The work file as the input, by its own name or through a link: its old content is read and
// replaced, nothing is lost and nothing is left beside it.
TEST(WorkFile, AsTheInputIsStillReadWhole) {
  for (const char* name : {"strip.$$$", "link.pcb"}) {
    SCOPED_TRACE(name);
    ScratchDir work;
    work.Write("Strip.$$$", "one @X1Ftwo\r\nthree\r\n");
    ASSERT_EQ(symlink("Strip.$$$", (work / "link.pcb").c_str()), 0);
    const ProcessResult result =
        RunWithoutTerminal({CODEWASH_BINARY, name}, Environment(), work.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(work.Read("Strip.$$$"), "one two\r\nthree\r\n");
    struct stat info;
    EXPECT_EQ(lstat((work / "Strip.$$$.ASIDE1").c_str(), &info), -1);
    ASSERT_EQ(lstat((work / "Strip.$$$").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
  }
}

// A terminal that cannot address its cursor gets no screen: nothing is drawn, and the
// messages come as plain lines.
TEST(Terminals, ADumbOneIsNoTerminal) {
  for (const char* term : {"TERM=dumb", "TERM="}) {
    SCOPED_TRACE(term);
    ScratchDir work;
    work.Write("IN.PCB", "one\r\ntwo\r\n");
    std::vector<std::string> env = Environment();
    std::erase_if(env, [](const std::string& v) { return v.starts_with("TERM="); });
    env.push_back(term);
    PtyTerminal run, missing;
    run.Run({CODEWASH_BINARY, "in.pcb"}, env, work.path());
    const auto done = run.WaitExit();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, 0);
    EXPECT_EQ(work.Read("Strip.$$$"), "one\r\ntwo\r\n");
    EXPECT_EQ(run.Output().find('\x1b'), std::string::npos) << run.Output();
    if (std::string(term) != "TERM=dumb") continue;  // the not-found exit takes seconds
    missing.Run({CODEWASH_BINARY, "nothere.pcb"}, env, work.path());
    const auto gone = missing.WaitExit();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->code, 53);
    EXPECT_EQ(missing.Output().find('\x1b'), std::string::npos);
    EXPECT_NE(missing.Output().find("  NOTHERE.PCB Not Found!"), std::string::npos)
        << missing.Output();
  }
}

// NO_COLOR: the same screen without a colour; what stands on a coloured background (the title
// bar, the frames' labels, the shade) shows reversed, the windows' text plain.
TEST(Terminals, NoColorDrawsTheScreenWithoutColour) {
  ScratchDir work;
  work.Write("FILES.PCB", ExampleText("FILES.PCB"));
  std::vector<std::string> env = Environment();
  env.push_back("NO_COLOR=1");
  PtyTerminal terminal;
  terminal.Run({CODEWASH_BINARY, "files.pcb"}, env, work.path());
  ASSERT_TRUE(terminal.WaitForText("Done!")) << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(1).substr(0, 24), "           Codewash v1.0");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const PtyTerminal::Cell cell = terminal.CellAt(row, column);
      if (cell.fg != -1 || cell.bg != -1) {
        ADD_FAILURE() << "a colour at " << row << "," << column;
        return;
      }
    }
  }
  EXPECT_TRUE(terminal.CellAt(1, 12).reverse);     // the title bar
  EXPECT_EQ(terminal.CellAt(2, 1).ch, U'\u2592');  // the shade stays
  EXPECT_TRUE(terminal.CellAt(2, 1).reverse);
  EXPECT_EQ(terminal.CellAt(3, 1).ch, U'┌');  // the strip window's frame
  EXPECT_FALSE(terminal.CellAt(3, 1).reverse);
  EXPECT_FALSE(terminal.CellAt(20, 2).reverse);  // an echoed line
  ASSERT_TRUE(terminal.WaitExit());
}

}  // namespace
}  // namespace codewash
