#include "strip/strip_lines.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/end_on_signal.h"
#include "runtime/files.h"
#include "runtime/handler.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "strings/sauce.h"
#include "strings/text.h"
#include "strip/chunk_reading.h"
#include "strip/chunk_strip.h"
#include "strip/host_line_context.h"
#include "strip/line_chunker.h"
#include "strip/output_target.h"
#include "strip/work_files.h"

// The strip pipeline, from the input's bytes to the work file. Each stage below that takes a
// shortcut must give, byte for byte, what its plain rule gives; the tests and fuzz targets
// named hold the two equal.
//
// StripLines (here): cuts a big input at line ends into chunks that worker threads rewrite,
//   while this thread reads, writes and echoes in file order.
//   Rule: the lines ReadLine reads, one at a time, up to the first Ctrl-Z.
//   Held by: LineCut.*, StripLines.WorkersGiveTheSingleThreadResult,
//   StripLines.AFailingLineInAnyChunkLeavesTheLinesBeforeIt,
//   StripLines.TheFirstCtrlZEndsTheInputInAnyChunk.
// ReadLine (runtime/files): reads a block at a time.
//   Rule: the DOS text format read a byte at a time (LiteralReadLines).
//   Held by: ReadLine.AgreesWithTheOracleAcrossBlockBoundaries, fuzz/line_reader_fuzz.
// StripChunk (chunk_strip): copies a run of lines that stay as they are in one piece, and
//   gives a line without "@" that only the bar entries change to AppendBarEntries.
//   Rule: ShapeLine on each line (LiteralStripChunk).
//   Held by: StripChunk.EdgeLinesGiveTheLineByLineResult,
//   StripChunk.RandomLinesGiveTheLineByLineResult, fuzz/chunk_fuzz.
// ShapeLine (line_pipeline): NeedsRewrite, RewriteLine, the --all-codes pass, the case
//   options, the drop marker and RBLANK, in that order. It is the rule itself.
// RewriteLine (codes/rewrite_line): cuts colour codes in one pass or in sweeps, then walks
//   only the entries whose code may be in the line; environment codes are replaced in a
//   segment line.
//   Rule: the 296 entries in order, each a replace-all over the whole line
//   (LiteralRewriteLine).
//   Held by: RewriteTable.*, RewriteLine.ColourAndBarShortcutsAgreeWithTheLiteralWalk,
//   EnvironmentCodes.*AgreeWithTheLiteralWalk, fuzz/rewrite_fuzz; the segment line's joins
//   against a plain string by SegmentLine.RandomReplacementsFollowAPlainString.
// ApplyAllCodes (codes/all_codes): one pass over the line's "@"s.
//   Rule: at each "@", every code of the pass tried by its text (LiteralApplyAllCodes).
//   Held by: AllCodes.EveryCodeOfThePassIsTakenAsTheLiteralReadingTakesIt, fuzz/rewrite_fuzz.

namespace codewash {
namespace {

// About a millisecond of work a chunk: large enough that handing it over costs little, small
// enough that a frame never waits long and memory stays flat.
constexpr std::size_t kChunk = 256 * 1024;
constexpr int kMostWorkers = 8;
// A chunk this long holds a long line, which costs several times its size to rewrite: it is
// rewritten on this thread alone, as one thread's lines reuse the memory the last one freed.
constexpr std::size_t kLongChunk = 4 * 1024 * 1024;

// Where the reads of a ChunkSource go while a thread of their own reads the input ahead of
// the one that writes (see ReadAhead).
class ReadsApart {
 public:
  virtual int Read(char* room, std::size_t want, std::size_t* got) = 0;
  /// Hands a failed read's code to the thread that writes, which handles it once the lines
  /// before it are written: true when the read is to be tried again, false when the reading
  /// is to stop.
  virtual bool Failed(int code) = 0;
  /// True once the reading is to stop: the run ends on the thread that writes.
  virtual bool Stopping() = 0;

 protected:
  ~ReadsApart() = default;
};

// The input read ahead, cut into chunks at line ends that start a line as a file's start
// does. The first Ctrl-Z ends the input as the end of the file does.
class ChunkSource {
 public:
  ChunkSource(Run& run, int input) : run_(run), input_(input), chunker_(run.options.lf_ends_line) {}

  // Fills `chunk` with the next stretch of whole lines; false when the input is done. A
  // read that brought fewer bytes than asked for may mean the input stalls, and a read that
  // failed ends the run or waits to try again: either way the whole lines in hand go on
  // first, so that they are written and shown before the program waits or fails. After a
  // failed read the chunk holds them, or nothing, and the next call hands the failure on:
  // what is in flight is written before.
  bool Next(InputBytes& chunk) {
    chunk.clear();
    if (failure_ != 0) HandleReadFailure();  // returns when the read is to be tried again
    if (chunker_.held().empty() && ended_) return false;
    stalled_ = false;
    for (;;) {
      if (ended_) {
        chunker_.MoveInto(chunk, chunker_.held().size());
        return !chunk.empty();
      }
      if (chunker_.held().size() >= kChunk || stalled_) {
        if (CutAtLastLineEnd(chunk, stalled_ ? 0 : kChunk / 2)) return true;
      }
      stalled_ = ReadMore();
      if (failure_ != 0) {
        CutAtLastLineEnd(chunk, 0);
        return true;
      }
    }
  }

  // True when the next Next may wait on the input or handle a failure: what is in flight
  // should be written before.
  bool must_drain() const { return stalled_ || failure_ != 0; }
  /// True when the input has ended and every chunk of it was handed on.
  bool done() const { return ended_ && failure_ == 0 && chunker_.held().empty(); }

  /// From now on the reads go to `apart` (on the thread that calls Next), or back to the
  /// program's files when null.
  void ReadApart(ReadsApart* apart) { apart_ = apart; }
  int input() const { return input_; }

  /// The bytes of the read that found the Ctrl-Z which ended the input, from after it.
  std::string_view after_ctrl_z() const { return after_ctrl_z_; }
  bool stopped_at_ctrl_z() const { return stopped_at_ctrl_z_; }
  /// Where in the input that Ctrl-Z stood.
  std::uint64_t ctrl_z_at() const { return ctrl_z_at_; }

 private:
  // Moves the held bytes up to their last cut at or after `from` into `chunk`, keeping the
  // rest for the next chunk; false when there is none.
  bool CutAtLastLineEnd(InputBytes& chunk, std::size_t from) {
    const std::size_t cut = chunker_.NextCut(from);
    if (cut == LineChunker::kAll) return false;
    chunker_.MoveInto(chunk, cut);
    return true;
  }

  // The failed read's code goes to the handler, which returns when it is to be tried again.
  void HandleReadFailure() {
    const int code = failure_;
    failure_ = 0;
    if (apart_ == nullptr) return HandleFailure(run_, code);
    // The thread that writes handles it; when that ends the run, nothing more is read.
    if (!apart_->Failed(code)) {
      chunker_.EndAt(0);
      ended_ = true;
    }
  }

  // Takes in what one read brings, the rest of a chunk at once; true when it brought less
  // than a block, as a pipe whose writer is slow does. A failed read brings nothing and
  // leaves its code in `failure_`.
  bool ReadMore() {
    const std::size_t held = chunker_.held().size();
    const std::size_t want = std::max(Files::kBlock, kChunk - std::min(kChunk, held));
    char* const room = chunker_.Room(want);
    std::size_t got = 0;
    failure_ = apart_ ? apart_->Read(room, want, &got) : ReadBlock(run_, input_, room, want, &got);
    // Where the input ends is settled first: nothing after a Ctrl-Z may be cut into a chunk.
    const std::string_view after = chunker_.Take(got);
    const std::uint64_t read_before = read_;
    read_ += got;
    if (chunker_.ended()) {
      after_ctrl_z_.assign(after);
      stopped_at_ctrl_z_ = true;
      ctrl_z_at_ = read_before + (got - after.size() - 1);
      ended_ = true;
    }
    if (failure_ != 0) return true;
    if (got == 0) ended_ = true;
    if (run_.host.PendingSignal() != 0 || (apart_ && apart_->Stopping())) {
      // The run is to end: the whole lines read so far are done first, the rest is dropped.
      const std::size_t cut = chunker_.NextCut(0);
      chunker_.EndAt(cut == LineChunker::kAll ? 0 : cut);
      ended_ = true;
      return true;
    }
    return got < Files::kBlock;
  }

  Run& run_;
  int input_;
  ReadsApart* apart_ = nullptr;
  LineChunker chunker_;
  bool ended_ = false;
  bool stalled_ = false;  // the last chunk came early, after a short read
  int failure_ = 0;       // a failed read, handled once the lines before it are done
  std::string after_ctrl_z_;
  bool stopped_at_ctrl_z_ = false;
  std::uint64_t read_ = 0;  // the input's bytes read so far
  std::uint64_t ctrl_z_at_ = 0;
};

// Hands the kept lines of `result` the window may still show to `echo`, oldest first, as they
// were echoed: in capitals when UPCASE is on.
void EchoChunk(const ChunkResult& result, const StripOptions& options, PendingEcho& echo) {
  const std::size_t last = std::min(result.lines, PendingEcho::kRows);
  const std::size_t kept = last - std::min(result.echo_lost, last);
  for (std::size_t k = result.lines - kept; k < result.lines; ++k) {
    const std::size_t start = result.echo_starts[k % PendingEcho::kRows];
    const std::size_t end =
        k + 1 < result.lines ? result.echo_starts[(k + 1) % PendingEcho::kRows] : result.out.size();
    std::string_view text = std::string_view(result.out).substr(start, end - 2 - start);
    // The window showed capitals where LOCASE then lowered the line for the file.
    if (options.upcase) {
      echo.Add(UpperCase(text.substr(0, PendingEcho::kColumns)), 14, 0);
    } else {
      echo.Add(text, 14, 0);
    }
  }
}

// A chunk's lines, plain or in the second reading's format.
struct ChunkLines {
  ChunkResult result;
  FormattedChunk formatted;
};

// Rewrites a chunk on this thread, with the second reading when there is one.
void StripHere(LineContext& context, const StripOptions& options, SecondReading* reading,
               std::string_view bytes, ChunkLines& lines) {
  if (reading) {
    StripChunkReading(context, options, bytes, *reading, lines.result, lines.formatted);
  } else {
    StripChunk(context, options, bytes, lines.result);
  }
}

// Writes a chunk's lines (formatted when the reading formats them, settled from the colour
// before them) and echo; a failure in it is handled now, after its lines.
void Deliver(Run& run, const StripOptions& options, int work, const ChunkLines& lines,
             SecondReading* reading) {
  const ChunkResult& result = lines.result;
  if (reading && reading->formatted) {
    SettleChunk(*reading, lines.formatted,
                [&](std::string_view bytes) { WriteBytes(run, work, bytes); });
  } else {
    WriteBytes(run, work, result.out);
  }
  EchoChunk(result, options, run.echo);
  if (result.failed) {
    HandlerScope scope(run, result.failure.group);
    run.failure.cause = result.failure.cause;
    Fail(run, result.failure.code);
  }
  ShowScreenIfDue(run);
}

int WorkerCount(const Run& run) {
  if (run.options.jobs > 0) return std::min(run.options.jobs, kMostJobs);
  const int cores = static_cast<int>(run.host.Processors());
  return std::clamp(cores, 1, kMostWorkers);
}

// Chunks in flight between the reading, the workers and this thread, in file order.
class WorkerPool {
 public:
  struct Job {
    enum class Kind {
      kLines,       // for a worker
      kLongLines,   // a long chunk, for this thread alone
      kFailedRead,  // the read after the chunks before failed with `failure`
    };
    Kind kind = Kind::kLines;
    InputBytes bytes;
    LineReadings readings;
    ChunkLines lines;
    ReadNotes notes;  // what the reads had shown when the job was handed on
    int failure = 0;
    bool done = false;
  };

  // With `reading`, each worker reads its chunks a second time as it does, from an unknown
  // colour.
  WorkerPool(const Run& run, const StripOptions& options, const SecondReading* reading, int workers)
      : options_(options), workers_(workers) {
    // Off the main thread the lines read the host's answers for their chunk, never the host.
    for (Worker& worker : workers_) {
      worker.context.all_codes = run.options.all_codes;
      worker.context.keep_macros = run.options.macros != MacroMode::kSample;
      worker.context.lf_ends_line = run.options.lf_ends_line;
      if (reading) {
        worker.reading.emplace(run.options, options);
        worker.reading->writer = reading->writer;
        // Its rows go into the chunk's picture, never the run's.
        if (reading->writer.picture) worker.reading->writer.picture = &worker.reading->picture;
      }
    }
    // Every worker exists before the first thread looks at the list.
    try {
      for (int k = 0; k < workers; ++k) threads_.emplace_back([this, k] { Work(workers_[k]); });
    } catch (const std::system_error&) {
      // No more threads to be had (a limit on processes or on memory): those started do.
    }
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  std::size_t in_flight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
  }
  std::size_t workers() const { return threads_.size(); }

  // A job to fill; its old bytes and result buffers are reused.
  std::unique_ptr<Job> FreshJob() {
    std::unique_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        job = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!job) return std::make_unique<Job>();
    job->kind = Job::Kind::kLines;
    job->done = false;
    return job;
  }
  // Lines go to a worker; a job of another kind is this thread's, done as it comes.
  void Submit(std::unique_ptr<Job> job) {
    const bool lines = job->kind == Job::Kind::kLines;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (lines) {
        queue_.push_back(job.get());
      } else {
        job->done = true;
      }
      jobs_.push_back(std::move(job));
    }
    if (lines) {
      ready_.notify_one();
    } else {
      done_.notify_all();
    }
  }
  // Waits for the oldest job to be done; it stays the pool's until Recycle. Null once no job
  // is in flight and no reading will hand on another.
  Job* Oldest() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return jobs_.empty() ? !reading_ahead_ : jobs_.front()->done; });
    return jobs_.empty() ? nullptr : jobs_.front().get();
  }
  void Recycle() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      spare_.push_back(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    taken_.notify_all();
  }
  // Adds what the workers counted into `report`, once no job is in flight.
  void AddReports(CodeReport& report) const {
    for (const Worker& worker : workers_) {
      if (worker.reading && worker.reading->report) report.Add(*worker.reading->report);
    }
  }

  // For a reading on a thread of its own, which hands on jobs until EndReading.
  void StartReading() {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ahead_ = true;
  }
  void EndReading() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reading_ahead_ = false;
    }
    done_.notify_all();
  }
  // Waits until fewer than `most` jobs are in flight; false once the reading is to stop.
  bool WaitForRoom(std::size_t most) {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_.wait(lock, [&] { return stop_reading_ || jobs_.size() < most; });
    return !stop_reading_;
  }
  void StopReading() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_reading_ = true;
    }
    taken_.notify_all();
  }
  bool reading_stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_reading_;
  }

 private:
  struct Worker {
    LineContext context;
    std::optional<SecondReading> reading;
  };

  void Work(Worker& worker) {
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = queue_.front();
        queue_.pop_front();
      }
      worker.context.readings = &job->readings;
      if (worker.reading) ReadApart(*worker.reading);
      StripHere(worker.context, options_, worker.reading ? &*worker.reading : nullptr,
                job->bytes.view(), job->lines);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        job->done = true;
      }
      done_.notify_all();
    }
  }

  const StripOptions options_;
  std::vector<Worker> workers_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_, done_, taken_;
  std::deque<Job*> queue_;
  std::deque<std::unique_ptr<Job>> jobs_;  // in file order
  std::vector<std::unique_ptr<Job>> spare_;
  bool stopping_ = false;
  bool reading_ahead_ = false;
  bool stop_reading_ = false;
};

// Calls `job(k)` for each k below `count` on up to `threads` threads, this one among them; a
// failure in any goes on from here once every call has ended.
void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job, int threads) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::exception_ptr failure;
  auto work = [&] {
    for (std::size_t k; (k = next++) < count;) {
      try {
        job(k);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (int k = 1; k < threads && static_cast<std::size_t>(k) < count; ++k)
      helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

LineReadings ReadHost(Run& run) {
  return {run.host.Date(), run.host.Time(), run.host.Environment()};
}

// The input read and cut into chunks on a thread of its own, through a handle of its own,
// and handed to the workers in file order: this thread only writes, and a write never waits
// for a read. Only for a file whose reads never wait, on a host that takes calls from many
// threads and draws nothing: nothing is shown between two reads then, and a run that ends
// here ends the reading soon after.
class ReadAhead final : public ReadsApart {
 public:
  ReadAhead(Run& run, ChunkSource& source, WorkerPool& pool, FileHandle handle)
      : run_(run),
        source_(source),
        pool_(pool),
        handle_(handle),
        notes_(NotesOfReads(run, source.input())) {}
  ~ReadAhead() {
    pool_.StopReading();
    if (thread_.joinable()) thread_.join();
    source_.ReadApart(nullptr);
    run_.host.Close(handle_);
  }

  // Starts the reading, with `first` handed on first; false when no thread is to be had, and
  // `first` is as it was.
  bool Start(InputBytes& first) {
    first_.swap(first);
    pool_.StartReading();
    source_.ReadApart(this);
    try {
      thread_ = std::thread([this] { ReadAll(); });
    } catch (const std::system_error&) {
      source_.ReadApart(nullptr);
      pool_.EndReading();
      first.swap(first_);
      return false;
    }
    return true;
  }
  // Once the pool handed on the last job: the reading's notes go to the input.
  void Finish() {
    thread_.join();
    source_.ReadApart(nullptr);
    TakeReadNotes(run_, source_.input(), notes_);
    // What ended the reading early (memory that ran out) ends the run from here, in order.
    if (failure_) std::rethrow_exception(failure_);
  }

  int Read(char* room, std::size_t want, std::size_t* got) override {
    return ReadBlockApart(run_.host, handle_, notes_, room, want, got);
  }
  bool Failed(int code) override {
    std::unique_ptr<WorkerPool::Job> job = pool_.FreshJob();
    job->kind = WorkerPool::Job::Kind::kFailedRead;
    job->failure = code;
    job->notes = notes_;
    pool_.Submit(std::move(job));
    // Taken and handled: the handler returned, for another try.
    return pool_.WaitForRoom(1);
  }
  bool Stopping() override { return pool_.reading_stopped(); }

 private:
  void ReadAll() {
    try {
      InputBytes bytes;
      bytes.swap(first_);
      do {
        if (bytes.empty()) continue;  // a failed read, for the next Next
        const bool long_chunk = bytes.size() >= kLongChunk;
        HandOn(bytes, long_chunk);
        // Nothing is read past a long chunk before it is written: it holds memory enough.
        if (long_chunk && !pool_.WaitForRoom(1)) break;
      } while (pool_.WaitForRoom(2 * pool_.workers()) && source_.Next(bytes));
    } catch (...) {
      failure_ = std::current_exception();
    }
    // A signal ended the reading: a write that waits on a pipe is cut short to see it too.
    if (run_.host.PendingSignal() != 0) run_.host.InterruptWaits();
    pool_.EndReading();
  }

  void HandOn(InputBytes& bytes, bool long_chunk) {
    std::unique_ptr<WorkerPool::Job> job = pool_.FreshJob();
    job->kind = long_chunk ? WorkerPool::Job::Kind::kLongLines : WorkerPool::Job::Kind::kLines;
    job->bytes.swap(bytes);
    // The host is asked here for the workers' chunks; a long one's lines ask it themselves.
    if (!long_chunk) job->readings = ReadHost(run_);
    job->notes = notes_;
    pool_.Submit(std::move(job));
  }

  Run& run_;
  ChunkSource& source_;
  WorkerPool& pool_;
  const FileHandle handle_;
  ReadNotes notes_;  // the reading's own, handed on with each job
  InputBytes first_;
  std::exception_ptr failure_;  // what ended the reading early, for this thread to go on with
  std::thread thread_;
};

// The jobs the reading hands on, in file order, while it reads on: the workers' lines written,
// a long chunk's rewritten here first, a failed read handled where it came.
void WriteAsRead(Run& run, const StripOptions& options, int work, WorkerPool& pool,
                 ReadAhead& ahead, int input, LineContext& line_context, SecondReading* reading) {
  ChunkLines long_lines;  // one buffer for every long chunk's lines, as they come one at a time
  while (WorkerPool::Job* job = pool.Oldest()) {
    // A failure's report tells an input of bare line feeds by the reads so far.
    TakeReadNotes(run, input, job->notes);
    switch (job->kind) {
      case WorkerPool::Job::Kind::kLines:
        Deliver(run, options, work, job->lines, reading);
        break;
      case WorkerPool::Job::Kind::kLongLines:
        StripHere(line_context, options, reading, job->bytes.view(), long_lines);
        Deliver(run, options, work, long_lines, reading);
        // Its room is let go, not kept beside the one the reading fills with the next.
        job->bytes = InputBytes();
        break;
      case WorkerPool::Job::Kind::kFailedRead:
        HandleFailure(run, job->failure);
        break;
    }
    pool.Recycle();
  }
  ahead.Finish();
}

// The rest of the input, from `bytes` on, through the workers of `pool`; the long chunks on
// this thread in `line_context`, once the chunks before them are written.
void StripWithWorkers(Run& run, const StripOptions& options, int work, ChunkSource& source,
                      WorkerPool& pool, InputBytes& bytes, LineContext& line_context,
                      SecondReading* reading) {
  // Without a screen to keep up, a file that never waits is read on a thread of its own.
  if (!run.host.HasTerminal() && run.host.CallableFromManyThreads()) {
    const FileHandle handle = OpenReadAhead(run, source.input());
    if (handle >= 0) {
      ReadAhead ahead(run, source, pool, handle);
      if (ahead.Start(bytes)) {
        WriteAsRead(run, options, work, pool, ahead, source.input(), line_context, reading);
        if (reading && reading->report) pool.AddReports(*reading->report);
        return;
      }
    }
  }
  // The host is asked on this thread only; the workers read what it said for their chunk.
  auto submit = [&](InputBytes& chunk) {
    std::unique_ptr<WorkerPool::Job> job = pool.FreshJob();
    job->bytes.swap(chunk);
    job->readings = ReadHost(run);
    pool.Submit(std::move(job));
  };
  ChunkLines long_lines;
  bool long_chunk = bytes.size() >= kLongChunk;
  if (!long_chunk) submit(bytes);
  for (;;) {
    while (!long_chunk && pool.in_flight() < 2 * pool.workers() &&
           (pool.in_flight() == 0 || !source.must_drain()) && source.Next(bytes)) {
      long_chunk = bytes.size() >= kLongChunk;
      if (!long_chunk && !bytes.empty()) submit(bytes);
    }
    if (long_chunk && pool.in_flight() == 0) {
      StripHere(line_context, options, reading, bytes.view(), long_lines);
      Deliver(run, options, work, long_lines, reading);
      long_chunk = false;
      continue;
    }
    if (pool.in_flight() == 0) break;
    Deliver(run, options, work, pool.Oldest()->lines, reading);
    pool.Recycle();
  }
  if (reading && reading->report) pool.AddReports(*reading->report);
}

// The lines of `source` into `work`, with the second reading when there is one.
void StripAllLines(Run& run, const StripOptions& options, ChunkSource& source, int work,
                   SecondReading* reading) {
  int workers = WorkerCount(run);
  // Chunks that come short (a small input, or one that arrives slowly) are rewritten here,
  // with nothing read ahead: a small input starts no thread. A chunk cut from a whole
  // chunk's worth of input, with more to come, starts the workers.
  HostLineContext line_context(run);
  ChunkLines lines;
  InputBytes bytes;
  for (;;) {
    if (!source.Next(bytes)) return;
    if (bytes.empty()) continue;  // a failed read, for the next Next
    if (workers > 1 && bytes.size() >= kChunk / 2 && !source.done()) {
      WorkerPool pool(run, options, reading, workers);
      if (pool.workers() != 0) {
        return StripWithWorkers(run, options, work, source, pool, bytes, line_context, reading);
      }
      workers = 1;  // the system gave no thread: all on this one
    }
    StripHere(line_context, options, reading, bytes.view(), lines);
    Deliver(run, options, work, lines, reading);
  }
}

// The rest of the input after the Ctrl-Z that ended it, the last bytes kept that a SAUCE
// record would be in; `*count` of them in all. A failed read ends the look quietly.
std::string ReadTail(Run& run, int input, std::string tail, std::uint64_t* count) {
  std::string block(Files::kBlock, '\0');
  *count = tail.size();
  for (;;) {
    std::size_t got = 0;
    if (ReadBlock(run, input, block.data(), block.size(), &got) != 0 || got == 0) return tail;
    tail.append(block, 0, got);
    *count += got;
    if (tail.size() > 2 * kSauceReach) tail.erase(0, tail.size() - kSauceReach);
  }
}

std::string RecordText(std::string_view text) {
  std::string shown;
  AppendCp437AsUtf8(text, shown);
  return shown;
}

}  // namespace

void StripLinesReading(Run& run, const StripOptions& options, int input, int work,
                       std::string_view name) {
  ChunkSource source(run, input);
  SecondReading reading(run.options, options);
  std::string formatted;
  reading.spill = [&](std::string& text) { WriteBytes(run, work, text); };
  // A long picture is drawn and compressed in bands, on every core.
  reading.picture.jobs = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
    RunJobs(count, job, WorkerCount(run));
  };
  // A file's record is read before its text, for the page's head and the colours; a pipe's
  // only shows at its end, for the report.
  std::string end;
  std::uint64_t size = 0;
  if (reading.formatted || reading.report) ReadLastBytes(run, input, kSauceReach, &end, &size);
  const SauceReading sauce = ReadSauce(end, size);
  const Sauce* record = sauce.record ? &*sauce.record : nullptr;
  if (run.options.ice_auto) reading.writer.ice = record && record->flags_read && record->ice;
  reading.writer.columns =
      WrapColumns(run.options.format, run.options.columns, record ? record->Columns() : 0);
  if (record && record->letter_spacing == 9) reading.writer.nine_dot = true;
  if (reading.formatted) {
    // The page is named after the file, without the folders it was found in.
    std::string title(ReadsStandardInput(run, name) ? std::string_view("standard input")
                                                    : name.substr(name.find_last_of("/\\") + 1));
    std::string author;
    if (record && !record->title.empty()) title = RecordText(record->title);
    if (record) author = RecordText(record->author);
    reading.writer.AppendStart(title, formatted, author);
    WriteBytes(run, work, formatted);
  }
  StripAllLines(run, options, source, work, &reading);
  EndIfSignalled(run);
  if (reading.formatted) {
    formatted.clear();
    reading.writer.AppendEnd(formatted, reading.colours.current);
    WriteBytes(run, work, formatted);
  }
  if (reading.report) {
    SauceReading at_end = sauce;
    std::uint64_t after = 0;
    if (source.stopped_at_ctrl_z()) {
      const std::string tail = ReadTail(run, input, std::string(source.after_ctrl_z()), &after);
      const std::uint64_t ctrl_z = source.ctrl_z_at();
      if (size == 0) {
        at_end = ReadSauceAfterCtrlZ(tail, ctrl_z + 1 + after);
      } else if (ctrl_z + end.size() < size) {
        at_end = ReadSauceAfterCtrlZ(end, size);  // the Ctrl-Z stood before the bytes looked at
      }
    }
    reading.report->SawEnd(after != 0, std::move(at_end));
    reading.report->look_alikes_escaped = reading.writer.look_alikes_escaped;
    reading.report->look_alikes_broken = reading.writer.look_alikes_broken;
    const std::string json = ReportJson(name, *reading.report);
    if (run.options.report_file.empty()) {
      run.notices.push_back(json);  // for standard error, once the screen is put away
    } else {
      // A name the user gave, written as -o's is: put in place when the run succeeds.
      const OutputTarget target = OpenOutputTarget(run, run.options.report_file);
      WriteLine(run, target.file, json);
      CloseFile(run, target.file);
    }
  }
}

void StripLines(Run& run, const StripOptions& options, int input, int work) {
  ChunkSource source(run, input);
  StripAllLines(run, options, source, work, nullptr);
  // A signal stops the reading; the lines read before it are written, then the run ends.
  EndIfSignalled(run);
}

}  // namespace codewash
