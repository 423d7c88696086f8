#include "startup/batch.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/end_on_signal.h"
#include "runtime/failure_line.h"
#include "runtime/run.h"
#include "startup/batch_file_host.h"
#include "startup/batch_inputs.h"
#include "startup/run_codewash.h"
#include "startup/same_names.h"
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
  bool refused = false;  // it is not run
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

// The files one batch has planned and not reported yet, at most: a file that keeps the
// report waiting (a pipe without a writer) holds the others up only after this many.
constexpr std::size_t kWindow = 2048;

// The report file's check takes the batch's files this many at a time.
constexpr std::size_t kReportCheckAtOnce = 512;

// The files of one call with -d: planned by this thread from the inputs in their order, run
// by workers side by side, and reported by this thread in argument order as soon as a file
// and every one before it are done. Only the files planned and not yet reported are held.
class Batch {
 public:
  Batch(Host& host, const CommandLine& line, BatchInputs& inputs)
      : host_(host),
        line_(line),
        inputs_(inputs),
        status_(host, calls_, host.ErrorsToTerminal() && !line.options.quiet) {}

  /// Goes through the inputs before any file is written: counts them, learns which file
  /// names come twice, and checks the report file against them. The failure code of the
  /// list's reading, or 0 with the report file's refusal in `*refusal` when it has one.
  int Prepare(std::string* refusal) {
    bool first_pass = true;
    std::vector<codewash::RunFile> files;
    const bool check_report =
        !line_.options.report_file.empty() && !host_.WrittenAsItIs(line_.options.report_file);
    auto check_files = [&] {
      if (refusal->empty() && !files.empty()) {
        *refusal = ReportClash(host_, line_.options.report_file, files);
      }
      files.clear();
    };
    const int code = names_.Learn([&](const std::function<void(std::string_view)>& take) {
      if (const int restarted = inputs_.Restart()) return restarted;
      for (std::string_view word; inputs_.Next(&word);) {
        const std::string_view name = NameIn(word);
        if (HasOutputName(name)) take(FileNameOf(name));
        if (!first_pass) continue;
        if (count_++ == 0) first_name_ = name;
        if (!check_report || !refusal->empty()) continue;
        if (name != kStandardInput) files.push_back({"the input", std::string(name)});
        if (HasOutputName(name)) files.push_back({"the output", codewash::OutputOf(line_, name)});
        if (files.size() >= kReportCheckAtOnce) check_files();
      }
      first_pass = false;
      return inputs_.code();
    });
    if (code == 0 && check_report) check_files();
    return code;
  }

  /// Runs every input; the first failing file's code in argument order, or 0; the signal's
  /// code when a signal cut a file short. `own_folder`: the folder was made for this batch,
  /// and its outputs' names are looked up as written while the files run.
  int Run(bool own_folder) {
    ring_.resize(std::clamp<std::size_t>(count_, 1, kWindow));
    const std::size_t workers = Workers();
    if (workers == 0) exhausted_ = true;
    if (own_folder) host_.NamesAsWritten(line_.options.output_dir, true);
    if (const int code = exhausted_ ? 0 : FindOutputsThatAreInputs()) {
      list_code_ = code;
      exhausted_ = true;
    }
    if (const int code = exhausted_ ? 0 : inputs_.Restart()) {
      list_code_ = code;
      exhausted_ = true;
    }
    PlanMore();
    if (count_ > 0) ShowProgress();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
    while (!ReportDone()) {
      PlanMore();
      WakeWaitingFiles();
      if (status_.Due()) ShowProgress();
      std::unique_lock lock(state_);
      finished_.wait_for(lock, std::chrono::milliseconds(100), [&] { return Reportable(); });
    }
    for (std::thread& thread : threads) thread.join();
    // The report file is the user's name: looked up as any other.
    if (own_folder) host_.NamesAsWritten(line_.options.output_dir, false);
    TakeTheSignalsCode();
    status_.Erase();
    ReportTheListsFailure();
    WriteCodesReport();
    if (status_.on()) {
      host_.Notice(std::to_string(total_) + " files, " + std::to_string(failed_) + " failed");
    }
    return exit_code_;
  }

 private:
  Job& Slot(std::size_t i) { return ring_[i % ring_.size()]; }

  // Under state_: the next file to report is done, or every file is reported.
  bool Reportable() {
    return (reported_ < planned_ && Slot(reported_).done) || (exhausted_ && reported_ == planned_);
  }

  std::size_t Workers() const {
    const std::size_t asked =
        line_.options.jobs > 0 ? static_cast<std::size_t>(std::min(line_.options.jobs, kMostJobs))
                               : host_.Processors();
    // No more files side by side than the handles left allow: the ones beyond would fail to
    // open their files.
    const std::size_t handles_allow = std::max<std::size_t>(
        1, static_cast<std::size_t>(host_.FreeFileHandles()) / kHandlesPerFile);
    return std::min({count_, asked, handles_allow});
  }

  // Before any file runs, as the outputs were before the batch: the inputs whose outputs
  // would be the inputs themselves, by their place. Every output looked up once while no
  // worker writes into the folder also leaves the workers' own lookups cheap.
  int FindOutputsThatAreInputs() {
    if (const int code = inputs_.Restart()) return code;
    std::size_t i = 0;
    for (std::string_view word; inputs_.Next(&word); ++i) {
      const std::string_view name = NameIn(word);
      bool same = false;
      if (HasOutputName(name) &&
          host_.SameFile(std::string(name), codewash::OutputOf(line_, name), &same) == 0 && same) {
        same_as_input_.push_back(i);
      }
    }
    return inputs_.code();
  }

  // This thread plans the next inputs, in their order, into the slots that the reported files
  // freed; the refusals that the names alone decide are settled here.
  void PlanMore() {
    if (exhausted_) return;
    const std::size_t from = planned_.load(std::memory_order_relaxed);
    std::size_t i = from;
    bool ended = false;
    for (std::string_view word; i < reported_ + ring_.size(); ++i) {
      if (!inputs_.Next(&word)) {
        ended = true;
        break;
      }
      Job& job = Slot(i);
      job.word.assign(word);
      const std::string_view name = job.Name();
      // Whether an earlier input has the file name counts every input that has one.
      const bool taken_earlier = HasOutputName(name) && names_.SeenBefore(FileNameOf(name));
      if (!HasOutputName(name)) {
        Refuse(job, "has no file name for its output in " + line_.options.output_dir);
      } else if (taken_earlier) {
        Refuse(job, "refused: an earlier input has the same file name");
      } else if (std::binary_search(same_as_input_.begin(), same_as_input_.end(), i)) {
        Refuse(job, "refused: its output " + OutputOf(job) + " is the input itself");
      }
    }
    if (i == from && !ended) return;
    std::lock_guard lock(state_);
    planned_.store(i, std::memory_order_release);
    if (ended) {
      exhausted_ = true;
      list_code_ = inputs_.code();
    }
    planned_more_.notify_all();
  }

  // A worker's next file; false once there is none.
  bool Take(std::size_t* taken) {
    const std::size_t i = next_++;
    if (i >= planned_.load(std::memory_order_acquire)) {
      std::unique_lock lock(state_);
      planned_more_.wait(lock, [&] { return i < planned_ || exhausted_; });
      if (i >= planned_) return false;
    }
    *taken = i;
    return true;
  }

  void Refuse(Job& job, const std::string& refusal) {
    job.code = kRefused;
    job.Said().report.push_back("codewash: " + std::string(job.Name()) + ": " + refusal);
    job.refused = true;
  }

  // A worker: runs the next file until none is left. A refused file is marked done here too,
  // so that its slot is never planned again while a worker still looks at it.
  void Work() {
    for (std::size_t i; Take(&i);) {
      Job& job = Slot(i);
      if (!job.refused) {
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
      }
      std::lock_guard lock(state_);
      job.done = true;
      finished_.notify_all();
    }
  }

  std::string OutputOf(const Job& job) const { return codewash::OutputOf(line_, job.Name()); }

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

  // Writes the lines of the files done since the last call, in argument order, and frees
  // their slots; true once every file is reported.
  bool ReportDone() {
    const bool to_report_file = !line_.options.report_file.empty();
    std::unique_lock lock(state_);
    while (reported_ < planned_ && Slot(reported_).done) {
      Job& job = Slot(reported_);
      lock.unlock();
      {
        std::lock_guard host_lock(calls_);
        if (job.lines) {
          const Lines& lines = *job.lines;
          if (!lines.report.empty() || (!lines.notices.empty() && !to_report_file)) {
            status_.Erase();
          }
          for (const std::string& text : lines.report) host_.Notice(text);
          for (const std::string& text : lines.notices) {
            if (to_report_file) {
              codes_report_ += text + "\r\n";
            } else {
              host_.Notice(text);
            }
          }
        }
      }
      if (job.code != 0) {
        ++failed_;
        if (exit_code_ == 0) exit_code_ = job.code;
        const int signal = job.code - kSignalExitBase;
        if (signal > 0 && signal < static_cast<int>(signalled_.size())) signalled_.set(signal);
      }
      ++total_;
      job = Job{};
      lock.lock();
      ++reported_;
    }
    return exhausted_ && reported_ == planned_;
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

  // A batch that a signal cut short says so, whatever its files did before; the files its
  // list still named count as failed with the signal's code, as those not started do.
  void TakeTheSignalsCode() {
    int signal = 0;
    {
      std::lock_guard host_lock(calls_);
      signal = host_.PendingSignal();
    }
    if (signal == 0) return;
    const int signalled = kSignalExitBase + signal;
    if (list_code_ == signalled) {
      list_code_ = 0;
      if (total_ < count_) {
        failed_ += count_ - total_;
        total_ = count_;
        signalled_.set(signal);
        if (exit_code_ == 0) exit_code_ = signalled;
      }
    }
    if (signal < static_cast<int>(signalled_.size()) && signalled_.test(signal)) {
      exit_code_ = signalled;
    }
  }

  // The list read well when the batch was planned, but not now.
  void ReportTheListsFailure() {
    if (list_code_ == 0) return;
    const std::string& list = line_.files_from;
    host_.Notice("codewash: " + (list == kStandardInput ? std::string("(stdin)") : list) +
                 ": cannot read the list of files: " + FailureInWords(list_code_));
    if (exit_code_ == 0) exit_code_ = list_code_;
  }

  void ShowProgress() {
    std::string name;
    {
      std::lock_guard lock(state_);
      // The next file may not be planned yet: until it is, the line shows the one before.
      if (reported_ < planned_) {
        name = Slot(reported_).Name();
      } else if (reported_ == 0) {
        name = first_name_;
      } else {
        return;
      }
    }
    status_.Show("codewash: " + std::to_string(reported_) + " of " + std::to_string(count_) +
                 " files, " + std::to_string(bytes_ / 1024) + " KiB; " + name);
  }

  // The codes report of every file, in argument order, as one file put in place whole.
  void WriteCodesReport() {
    const std::string& name = line_.options.report_file;
    if (name.empty()) return;
    if (const int code = WriteWhole(name, codes_report_)) {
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
  BatchInputs& inputs_;
  std::mutex calls_;  // held around the shared host's calls, when the workers make them
  std::mutex log_;    // held by a file from the opening of its error record to its closing
  std::mutex state_;  // held around the slots' done flags and the counts below
  std::condition_variable finished_;      // a file is done
  std::condition_variable planned_more_;  // files were planned, or the inputs ended
  StatusLine status_;
  SameNames names_;
  std::size_t count_ = 0;                   // the inputs, as the first reading counted them
  std::string first_name_;                  // for the first progress line
  std::vector<std::size_t> same_as_input_;  // the inputs whose outputs are themselves
  std::vector<Job> ring_;                   // file i in slot i modulo its size
  std::atomic<std::size_t> planned_{0};     // the files planned, written under state_
  std::atomic<std::size_t> next_{0};        // the files the workers took
  bool exhausted_ = false;                  // no input is left to take
  int list_code_ = 0;                       // why the list's reading stopped short, or 0
  std::atomic<std::uint64_t> bytes_{0};
  std::size_t reported_ = 0;
  std::size_t total_ = 0;  // the files reported, and those a signal left
  std::size_t failed_ = 0;
  std::bitset<65> signalled_;  // the signals whose code a file ended with
  std::string codes_report_;   // the report file's lines so far, with --report-file
  int exit_code_ = 0;
  int signal_ = 0;  // the signal the waiting files are woken for, once it came
};

}  // namespace

int RunBatch(Host& host, const CommandLine& line) {
  // Every output is looked up a few times in one folder of perhaps 100,000 names: reading it
  // each time would make the batch's time grow with the square of its size.
  host.KeepFolderListings();
  BatchInputs inputs(host, line.tail_words, line.files_from, line.null_separated);
  Batch batch(host, line, inputs);
  std::string refusal;
  if (const int code = batch.Prepare(&refusal)) {
    const std::string list = line.files_from == kStandardInput ? "(stdin)" : line.files_from;
    host.Notice("codewash: " + list + ": cannot read the list of files: " + FailureInWords(code));
    return code;
  }
  if (!refusal.empty()) {
    host.Notice(refusal);
    return kRefused;
  }
  const std::string& folder = line.options.output_dir;
  // A folder made here holds only the batch's outputs, which never share a name ignoring
  // case: their names need no reading of it.
  const bool own_folder = !host.IsFolder(folder);
  if (const int code = host.MakeFolder(folder)) {
    // A file in the folder's place is most often the first input, its folder forgotten.
    const std::string why = code == 58 ? "a file has that name; -d takes the folder first: "
                                         "codewash -d DIR FILE..."
                                       : FailureInWords(code);
    host.Notice("codewash: " + folder + ": cannot create the folder: " + why);
    return code;
  }
  return batch.Run(own_folder);
}

}  // namespace codewash
