#include "startup/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "runtime/error_log.h"
#include "runtime/failure_line.h"
#include "runtime/run.h"
#include "startup/run_codewash.h"
#include "strings/output_format.h"
#include "strings/text.h"
#include "strip/report_clash.h"

namespace codewash {
namespace {

// The files one file of the batch has open at most at once: input, output and error log.
constexpr int kHandlesPerFile = 3;

// One file's view of the machine while other files run beside it: no screen, no keys, its
// notices kept for the report, and every call into the shared host taken one at a time.
// The error log is held from its opening until the file waits or closes it, so one file's
// record stays whole.
class FileHost : public Host {
  // Only a host that cannot take calls from many threads gets them one at a time.
  template <typename F>
  auto Call(F&& f) -> decltype(f()) {
    std::unique_lock lock(calls_, std::defer_lock);
    if (!parallel_) lock.lock();
    return f();
  }

 public:
  FileHost(Host& host, std::mutex& calls, std::mutex& log)
      : host_(host), calls_(calls), log_(log), parallel_(host.CallableFromManyThreads()) {}
  ~FileHost() override = default;

  int OpenForReading(const std::string& name, FileHandle* file) override {
    return Call([&] { return host_.OpenForReading(name, file); });
  }
  int CheckReadable(const std::string& name) override {
    return Call([&] { return host_.CheckReadable(name); });
  }
  int OpenForAppending(const std::string& name, FileHandle* file) override {
    const bool log = name == kErrorLog;
    if (log && !log_held_.owns_lock()) log_held_ = std::unique_lock(log_);
    const int code = Call([&] { return host_.OpenForAppending(name, file); });
    if (log && code == 0) log_file_ = *file;
    return code;
  }
  int CreateForAppending(const std::string& name, FileHandle* file) override {
    return Call([&] { return host_.CreateForAppending(name, file); });
  }
  int Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) override {
    const int code = Call([&] { return host_.Read(file, buffer, capacity, got); });
    bytes_read += *got;
    return code;
  }
  int Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) override {
    if (file == log_file_ && !log_held_.owns_lock()) log_held_.lock();
    return Call([&] { return host_.Write(file, data, size, written); });
  }
  int Close(FileHandle file) override {
    const int code = Call([&] { return host_.Close(file); });
    if (file == log_file_) {
      log_file_ = -1;
      if (log_held_.owns_lock()) log_held_.unlock();
    }
    return code;
  }
  int Delete(const std::string& name) override {
    return Call([&] { return host_.Delete(name); });
  }
  int MakeFolder(const std::string& name) override {
    return Call([&] { return host_.MakeFolder(name); });
  }
  int SameFile(const std::string& a, const std::string& b, bool* same) override {
    return Call([&] { return host_.SameFile(a, b, same); });
  }
  int MoveAside(const std::string& name, std::string* aside) override {
    return Call([&] { return host_.MoveAside(name, aside); });
  }
  int OpenStandardOutput(FileHandle* file) override {
    return Call([&] { return host_.OpenStandardOutput(file); });
  }
  void TakeUtf8(FileHandle file) override {
    Call([&] { host_.TakeUtf8(file); });
  }
  int OpenStandardInput(FileHandle* file) override {
    return Call([&] { return host_.OpenStandardInput(file); });
  }
  int OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) override {
    return Call([&] { return host_.OpenOutput(name, file, temporary); });
  }
  int CommitOutput(const std::string& temporary, const std::string& name) override {
    return Call([&] { return host_.CommitOutput(temporary, name); });
  }
  std::uint32_t Ticks() override {
    return Call([&] { return host_.Ticks(); });
  }
  // A wait holds no lock on a host that takes many threads, and lets the error log go
  // (a record is whole before the wait): files waiting out a denial wait side by side, not
  // one after another.
  void Idle() override {
    if (log_held_.owns_lock()) log_held_.unlock();
    Call([&] { host_.Idle(); });
  }
  void StartTone(int, double) override {}
  bool KeyPressed() override { return false; }
  int ReadKey() override { return 0; }
  std::vector<std::string> Environment() override {
    return Call([&] { return host_.Environment(); });
  }
  std::string Date() override {
    return Call([&] { return host_.Date(); });
  }
  std::string Time() override {
    return Call([&] { return host_.Time(); });
  }
  bool ShareLoaded() override {
    return Call([&] { return host_.ShareLoaded(); });
  }
  bool NetWareShellLoaded() override {
    return Call([&] { return host_.NetWareShellLoaded(); });
  }
  int PendingSignal() override {
    return Call([&] { return host_.PendingSignal(); });
  }
  Memory FreeMemory() override {
    return Call([&] { return host_.FreeMemory(); });
  }
  bool WrittenAsItIs(const std::string& name) override {
    return Call([&] { return host_.WrittenAsItIs(name); });
  }
  bool LinksLoop(const std::string& name) override {
    return Call([&] { return host_.LinksLoop(name); });
  }
  int FreeFileHandles() override {
    return Call([&] { return host_.FreeFileHandles(); });
  }
  bool HasTerminal() override { return false; }
  void Present(const Screen&) override {}
  bool FrameDue() override { return false; }
  void Finish(const Screen&) override {}
  void Notice(std::string_view) override {}
  void DrawNothing() override {}
  void Print(std::string_view) override {}
  bool ErrorsToTerminal() override { return false; }
  void ShowStatus(std::string_view) override {}

  std::uint64_t bytes_read = 0;

 private:
  Host& host_;
  std::mutex& calls_;
  std::mutex& log_;
  const bool parallel_;
  std::unique_lock<std::mutex> log_held_;
  FileHandle log_file_ = -1;
};

// One input of the batch and what became of it.
struct Job {
  std::string word;     // the argument: the name and its own option words
  std::string name;     // the name as given
  std::string output;   // the output path
  std::string refusal;  // why it is not run, or empty
  int code = 0;
  std::vector<std::string> report;   // its failure lines for standard error, in order
  std::vector<std::string> notices;  // its other lines: the codes report
  std::uint64_t bytes = 0;
  bool done = false;
};

std::string_view FileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void RunJob(Host& host, std::mutex& calls, std::mutex& log, const CommandLine& line, Job& job) {
  FileHost file_host(host, calls, log);
  Run run(file_host);
  run.options = line.options;
  run.options.output = job.output;
  // Each output is the user's, as one named with -o is: it changes only when its file succeeds.
  run.options.output_named = true;
  run.options.output_dir.clear();
  run.options.quiet = true;
  // The files already run side by side; one thread each keeps the machine's share fair.
  run.options.jobs = 1;
  // Every file's report line comes back here, so that one file holds them all, in order.
  run.options.report_file.clear();
  job.code = ExecuteTail(run, {job.word + line.options.words});
  if (job.code != 0) {
    job.report.push_back(run.failure.summary.empty()
                             ? "codewash: " + job.name + ": " + FailureInWords(job.code)
                             : run.failure.summary);
  }
  for (const std::string& unlogged : run.failure.unlogged) job.report.push_back(unlogged);
  job.notices = std::move(run.notices);
  job.bytes = file_host.bytes_read;
}

// The codes report of every file, in argument order, as one file put in place whole.
int WriteReport(Host& host, const std::string& name, const std::vector<Job>& jobs) {
  std::string text;
  for (const Job& job : jobs) {
    for (const std::string& line : job.notices) text += line + "\r\n";
  }
  // A name the user gave: written as an -o output is, and put in place only when whole.
  FileHandle file = -1;
  std::string temporary;
  if (const int code = host.OpenOutput(name, &file, &temporary)) return code;
  std::size_t written = 0;
  const int wrote = host.Write(file, text.data(), text.size(), &written);
  const int closed = host.Close(file);
  int code = wrote != 0 ? wrote : closed;
  if (code == 0 && !temporary.empty()) code = host.CommitOutput(temporary, name);
  if (code != 0 && !temporary.empty()) host.Delete(temporary);
  return code;
}

std::uint32_t Ticks(Host& host, std::mutex& calls) {
  std::lock_guard lock(calls);
  return host.Ticks();
}

std::string Progress(std::size_t done, std::size_t total, std::uint64_t bytes,
                     std::string_view name) {
  return "codewash: " + std::to_string(done) + " of " + std::to_string(total) + " files, " +
         std::to_string(bytes / 1024) + " KiB; " + std::string(name);
}

}  // namespace

int RunBatch(Host& host, const CommandLine& line) {
  const std::string& folder = line.options.output_dir;
  // Every output is looked up a few times in one folder of perhaps 100,000 names: reading it
  // each time would make the batch's time grow with the square of its size.
  host.KeepFolderListings();
  std::vector<Job> jobs(line.tail_words.size());
  std::set<std::string> outputs;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    job.word = line.tail_words[i];
    job.name = std::string(TrimBlanks(std::string_view(job.word).substr(0, job.word.find(';'))));
    const std::string_view file_name = FileNameOf(job.name);
    job.output = line.options.output_dir + "/" + std::string(file_name) +
                 std::string(OutputExtension(line.options.format));
    // Names are found ignoring case, so two names in different case are one output.
    bool same = false;
    if (file_name.empty() || job.name == kStandardInput) {
      job.refusal = "has no file name for its output in " + line.options.output_dir;
    } else if (!outputs.insert(UpperCase(file_name)).second) {
      job.refusal = "refused: an earlier input has the same file name";
    } else if (host.SameFile(job.name, job.output, &same) == 0 && same) {
      job.refusal = "refused: its output " + job.output + " is the input itself";
    }
    if (!job.refusal.empty()) {
      job.code = kRefused;
      job.report.push_back("codewash: " + job.name + ": " + job.refusal);
      job.done = true;
    }
  }

  // The report is written last, over whatever it names: refused before anything is made.
  if (!line.options.report_file.empty()) {
    std::vector<RunFile> files;
    for (const Job& job : jobs) {
      if (job.name != kStandardInput) files.push_back({"the input", job.name});
      files.push_back({"the output", job.output});
    }
    const std::string refusal = ReportClash(host, line.options.report_file, files);
    if (!refusal.empty()) {
      host.Notice(refusal);
      return kRefused;
    }
  }
  if (const int code = host.MakeFolder(folder)) {
    host.Notice("codewash: " + folder + ": cannot create the folder: " + FailureInWords(code));
    return code;
  }

  const bool progress = host.ErrorsToTerminal() && !line.options.quiet;
  std::mutex calls, log, state;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // A file has its input, its output and at times the error log open: no more files run
  // side by side than the handles left allow, or the ones beyond would fail to open.
  const std::size_t handles_allow =
      std::max<std::size_t>(1, static_cast<std::size_t>(host.FreeFileHandles()) / kHandlesPerFile);
  const std::size_t workers = std::min<std::size_t>(
      {jobs.size(), handles_allow,
       line.options.jobs > 0 ? static_cast<std::size_t>(std::min(line.options.jobs, kMostJobs))
                             : cores});
  std::atomic<std::uint64_t> bytes{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      if (jobs[i].done) continue;
      int signal = 0;
      {
        std::lock_guard host_lock(calls);
        signal = host.PendingSignal();
      }
      // After a signal no file is started; the ones not run end with the signal's code.
      if (signal != 0) {
        jobs[i].code = 128 + signal;
      } else {
        RunJob(host, calls, log, line, jobs[i]);
        bytes += jobs[i].bytes;
      }
      std::lock_guard lock(state);
      jobs[i].done = true;
      finished.notify_all();
    }
  };
  // The status line, shown only on a terminal and erased before any other line.
  bool status_shown = false;
  std::uint32_t last_status = 0;
  auto show_status = [&](std::size_t done, std::string_view name) {
    std::lock_guard host_lock(calls);
    last_status = host.Ticks();
    host.ShowStatus(Progress(done, jobs.size(), bytes, name));
    status_shown = true;
  };
  auto erase_status = [&] {
    if (status_shown) host.ShowStatus("");
    status_shown = false;
  };
  if (progress) show_status(0, jobs.front().name);

  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);

  // Reports go out in argument order as soon as a file and every file before it are done;
  // this thread writes them and the progress while the workers run.
  std::size_t reported = 0, failed = 0;
  int exit_code = 0;
  auto report_done = [&] {
    std::unique_lock lock(state);
    while (reported < jobs.size() && jobs[reported].done) {
      Job& job = jobs[reported++];
      lock.unlock();
      std::lock_guard host_lock(calls);
      const bool quiet =
          job.report.empty() && (job.notices.empty() || !line.options.report_file.empty());
      if (!quiet) erase_status();
      for (const std::string& text : job.report) host.Notice(text);
      if (line.options.report_file.empty()) {
        for (const std::string& text : job.notices) host.Notice(text);
      }
      if (job.code != 0) {
        ++failed;
        if (exit_code == 0) exit_code = job.code;
      }
      lock.lock();
    }
  };
  for (;;) {
    report_done();
    if (reported == jobs.size()) break;
    // About ten updates a second at most: a tick is 55 ms.
    if (progress && Ticks(host, calls) - last_status >= 2) {
      show_status(reported, jobs[reported].name);
    }
    std::unique_lock lock(state);
    finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return jobs[reported].done; });
  }
  for (std::thread& thread : threads) thread.join();
  erase_status();
  if (!line.options.report_file.empty()) {
    const int code = WriteReport(host, line.options.report_file, jobs);
    if (code != 0) {
      host.Notice("codewash: " + line.options.report_file +
                  ": cannot write: " + FailureInWords(code));
      if (exit_code == 0) exit_code = code;
    }
  }
  if (progress) {
    host.Notice(std::to_string(jobs.size()) + " files, " + std::to_string(failed) + " failed");
  }
  return exit_code;
}

}  // namespace codewash
