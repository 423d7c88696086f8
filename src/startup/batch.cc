#include "startup/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/end_on_signal.h"
#include "runtime/failure_line.h"
#include "runtime/run.h"
#include "startup/batch_file_host.h"
#include "startup/file_list.h"
#include "startup/run_codewash.h"
#include "startup/status_line.h"
#include "strings/output_format.h"
#include "strings/text.h"
#include "strip/report_clash.h"

namespace codewash {
namespace {

// The files one file of the batch has open at most at once: input, output and error log.
constexpr int kHandlesPerFile = 3;

// The input an argument names, as given, without its option words.
std::string_view NameIn(std::string_view word) {
  return TrimBlanks(word.substr(0, word.find(';')));
}

// What a file of the batch has to say, kept only for a file that has something.
struct Lines {
  std::vector<std::string> report;   // its failure lines for standard error, in order
  std::vector<std::string> notices;  // its other lines: the codes report
};

// One input of the batch and what became of it: small, since an archive has 100,000.
struct Job {
  std::string word;  // the argument: the name and its own option words
  int code = 0;
  bool done = false;
  std::unique_ptr<Lines> lines;

  // The name as given.
  std::string_view Name() const { return NameIn(word); }
  Lines& Said() {
    if (!lines) lines = std::make_unique<Lines>();
    return *lines;
  }
};

std::string_view FileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool HasOutputName(std::string_view name) {
  return !FileNameOf(name).empty() && name != kStandardInput;
}

// Where the input `name` is written: in the folder, under its file name.
std::string OutputOf(const CommandLine& line, std::string_view name) {
  return line.options.output_dir + "/" + std::string(FileNameOf(name)) +
         std::string(OutputExtension(line.options.format));
}

// The report file is written last, over whatever it names: the line that refuses one that
// is an input or an output of the batch, or empty.
std::string ReportRefusal(Host& host, const CommandLine& line,
                          const std::vector<std::string>& words) {
  if (line.options.report_file.empty()) return {};
  std::vector<RunFile> files;
  for (const std::string& word : words) {
    const std::string name(NameIn(word));
    if (name != kStandardInput) files.push_back({"the input", name});
    if (HasOutputName(name)) files.push_back({"the output", OutputOf(line, name)});
  }
  return ReportClash(host, line.options.report_file, files);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders names as their capitals do, without making the capitals.
bool CapitalsLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(UpperAscii(x)) < static_cast<unsigned char>(UpperAscii(y));
  });
}

// The files of one call with -d: planned in argument order, run by workers side by side, and
// reported by this thread in argument order as soon as a file and every one before it are
// done.
class Batch {
 public:
  Batch(Host& host, const CommandLine& line)
      : host_(host),
        line_(line),
        status_(host, calls_, host.ErrorsToTerminal() && !line.options.quiet) {}

  /// Runs every file of `words`; the first failing file's code in argument order, or 0; the
  /// signal's code when a signal cut a file short.
  int Run(std::vector<std::string> words) {
    Plan(std::move(words));
    if (!jobs_.empty()) ShowProgress();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < Workers(); ++i) threads.emplace_back([this] { Work(); });
    while (!ReportDone()) {
      WakeWaitingFiles();
      if (status_.Due()) ShowProgress();
      std::unique_lock lock(state_);
      finished_.wait_for(lock, std::chrono::milliseconds(100),
                         [&] { return jobs_[reported_].done; });
    }
    for (std::thread& thread : threads) thread.join();
    TakeTheSignalsCode();
    status_.Erase();
    WriteCodesReport();
    if (status_.on()) {
      host_.Notice(std::to_string(jobs_.size()) + " files, " + std::to_string(failed_) +
                   " failed");
    }
    return exit_code_;
  }

 private:
  std::string OutputOf(const Job& job) const { return codewash::OutputOf(line_, job.Name()); }

  // The refusals: an input without a file name, one whose output an earlier input takes, and
  // one whose output would be itself.
  void Plan(std::vector<std::string> words) {
    jobs_.resize(words.size());
    for (std::size_t i = 0; i < jobs_.size(); ++i) jobs_[i].word = std::move(words[i]);
    words = {};
    const std::vector<bool> taken = TakenEarlier();
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      Job& job = jobs_[i];
      const std::string name(job.Name());
      std::string refusal;
      bool same = false;
      if (!HasOutputName(name)) {
        refusal = "has no file name for its output in " + line_.options.output_dir;
      } else if (taken[i]) {
        refusal = "refused: an earlier input has the same file name";
      } else if (const std::string output = OutputOf(job);
                 host_.SameFile(name, output, &same) == 0 && same) {
        refusal = "refused: its output " + output + " is the input itself";
      }
      if (!refusal.empty()) {
        job.code = kRefused;
        job.Said().report.push_back("codewash: " + name + ": " + refusal);
        job.done = true;
      }
    }
  }

  // For each input, whether an earlier one has its file name. Names are found ignoring case,
  // so two names in different case are one output.
  std::vector<bool> TakenEarlier() const {
    std::vector<std::pair<std::string_view, std::size_t>> names;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      const std::string_view name = jobs_[i].Name();
      if (HasOutputName(name)) names.emplace_back(FileNameOf(name), i);
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return CapitalsLess(a.first, b.first); });
    std::vector<bool> taken(jobs_.size());
    for (std::size_t k = 1; k < names.size(); ++k) {
      taken[names[k].second] = !CapitalsLess(names[k - 1].first, names[k].first);
    }
    return taken;
  }

  std::size_t Workers() const {
    const std::size_t asked =
        line_.options.jobs > 0 ? static_cast<std::size_t>(std::min(line_.options.jobs, kMostJobs))
                               : host_.Processors();
    // No more files side by side than the handles left allow: the ones beyond would fail to
    // open their files.
    const std::size_t handles_allow = std::max<std::size_t>(
        1, static_cast<std::size_t>(host_.FreeFileHandles()) / kHandlesPerFile);
    return std::min({jobs_.size(), asked, handles_allow});
  }

  // A worker: takes the next file not taken yet until none is left.
  void Work() {
    for (std::size_t i; (i = next_++) < jobs_.size();) {
      Job& job = jobs_[i];
      if (job.done) continue;
      int signal = 0;
      {
        std::lock_guard host_lock(calls_);
        signal = host_.PendingSignal();
      }
      // After a signal no file is started; the ones not run end with the signal's code.
      if (signal != 0) {
        job.code = 128 + signal;
      } else {
        bytes_ += RunFile(job);
      }
      std::lock_guard lock(state_);
      job.done = true;
      finished_.notify_all();
    }
  }

  // One file, as a run of its own with -o would make it, its lines kept for the report; the
  // bytes it read.
  std::uint64_t RunFile(Job& job) {
    BatchFileHost file_host(host_, calls_, log_);
    codewash::Run run(file_host);
    run.options = line_.options;
    run.options.output = OutputOf(job);
    // Each output is the user's, as one named with -o is: it changes only when its file
    // succeeds.
    run.options.output_named = true;
    run.options.output_dir.clear();
    run.options.quiet = true;
    // The files already run side by side; one thread each keeps the machine's share fair.
    run.options.jobs = 1;
    // Every file's report line comes back here, so that one file holds them all, in order.
    run.options.report_file.clear();
    job.code = ExecuteTail(run, {job.word + line_.options.words});
    if (job.code != 0) {
      job.Said().report.push_back(
          run.failure.summary.empty()
              ? "codewash: " + std::string(job.Name()) + ": " + FailureInWords(job.code)
              : run.failure.summary);
    }
    for (const std::string& unlogged : run.failure.unlogged) job.Said().report.push_back(unlogged);
    if (!run.notices.empty()) job.Said().notices = std::move(run.notices);
    return file_host.bytes_read;
  }

  // Writes the lines of the files done since the last call, in argument order; true once
  // every file is reported.
  bool ReportDone() {
    const bool to_report_file = !line_.options.report_file.empty();
    std::unique_lock lock(state_);
    while (reported_ < jobs_.size() && jobs_[reported_].done) {
      Job& job = jobs_[reported_++];
      lock.unlock();
      std::lock_guard host_lock(calls_);
      if (job.lines) {
        const Lines& lines = *job.lines;
        if (!lines.report.empty() || (!lines.notices.empty() && !to_report_file)) {
          status_.Erase();
        }
        for (const std::string& text : lines.report) host_.Notice(text);
        if (!to_report_file) {
          for (const std::string& text : lines.notices) host_.Notice(text);
        }
        // Only the codes report still needs a file's lines once they are out.
        if (!to_report_file) job.lines.reset();
      }
      if (job.code != 0) {
        ++failed_;
        if (exit_code_ == 0) exit_code_ = job.code;
      }
      lock.lock();
    }
    return reported_ == jobs_.size();
  }

  // After a signal a worker may still wait on a pipe that nobody opens or reads: it is woken
  // each round until every file has seen the signal.
  void WakeWaitingFiles() {
    if (signal_ == 0) {
      std::lock_guard host_lock(calls_);
      signal_ = host_.PendingSignal();
    }
    if (signal_ != 0) host_.InterruptWaits();
  }

  // A batch that a signal cut short says so, whatever its files did before.
  void TakeTheSignalsCode() {
    int signal = 0;
    {
      std::lock_guard host_lock(calls_);
      signal = host_.PendingSignal();
    }
    const int signalled = kSignalExitBase + signal;
    if (signal != 0 && std::any_of(jobs_.begin(), jobs_.end(),
                                   [&](const Job& job) { return job.code == signalled; })) {
      exit_code_ = signalled;
    }
  }

  void ShowProgress() {
    status_.Show("codewash: " + std::to_string(reported_) + " of " +
                 std::to_string(jobs_.size()) + " files, " + std::to_string(bytes_ / 1024) +
                 " KiB; " + std::string(jobs_[reported_].Name()));
  }

  // The codes report of every file, in argument order, as one file put in place whole.
  void WriteCodesReport() {
    const std::string& name = line_.options.report_file;
    if (name.empty()) return;
    std::string text;
    for (const Job& job : jobs_) {
      if (!job.lines) continue;
      for (const std::string& line : job.lines->notices) text += line + "\r\n";
    }
    if (const int code = WriteWhole(name, text)) {
      host_.Notice("codewash: " + name + ": cannot write: " + FailureInWords(code));
      if (exit_code_ == 0) exit_code_ = code;
    }
  }

  // A name the user gave: written as an -o output is, and put in place only when whole.
  int WriteWhole(const std::string& name, const std::string& text) {
    FileHandle file = -1;
    std::string temporary;
    if (const int code = host_.OpenOutput(name, &file, &temporary)) return code;
    std::size_t written = 0;
    const int wrote = host_.Write(file, text.data(), text.size(), &written);
    const int closed = host_.Close(file);
    int code = wrote != 0 ? wrote : closed;
    if (code == 0 && !temporary.empty()) code = host_.CommitOutput(temporary, name);
    if (code != 0 && !temporary.empty()) host_.Delete(temporary);
    return code;
  }

  Host& host_;
  const CommandLine& line_;
  std::mutex calls_;  // held around the shared host's calls, when the workers make them
  std::mutex log_;    // held by a file from the opening of its error record to its closing
  std::mutex state_;  // held around the jobs' done flags
  std::condition_variable finished_;
  StatusLine status_;
  std::vector<Job> jobs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::size_t reported_ = 0;
  std::size_t failed_ = 0;
  int exit_code_ = 0;
  int signal_ = 0;  // the signal the waiting files are woken for, once it came
};

}  // namespace

int RunBatch(Host& host, const CommandLine& line) {
  // Every output is looked up a few times in one folder of perhaps 100,000 names: reading it
  // each time would make the batch's time grow with the square of its size.
  host.KeepFolderListings();
  std::vector<std::string> words = line.tail_words;
  if (!line.files_from.empty()) {
    if (const int code = ReadFileList(host, line.files_from, line.null_separated, &words)) {
      const std::string list = line.files_from == kStandardInput ? "(stdin)" : line.files_from;
      host.Notice("codewash: " + list + ": cannot read the list of files: " +
                  FailureInWords(code));
      return code;
    }
  }
  if (const std::string refusal = ReportRefusal(host, line, words); !refusal.empty()) {
    host.Notice(refusal);
    return kRefused;
  }
  const std::string& folder = line.options.output_dir;
  if (const int code = host.MakeFolder(folder)) {
    // A file in the folder's place is most often the first input, its folder forgotten.
    const std::string why = code == 58 ? "a file has that name; -d takes the folder first: "
                                         "codewash -d DIR FILE..."
                                       : FailureInWords(code);
    host.Notice("codewash: " + folder + ": cannot create the folder: " + why);
    return code;
  }
  Batch batch(host, line);
  return batch.Run(std::move(words));
}

}  // namespace codewash
