/*
 * Plays the machine that the program runs on, wholly in memory. Files are strings in a map under
 * normalised names, and a handle names a file and a reading position. Opens, reads, writes,
 * closes, deletes and commits go through Check, which logs them and decides whether a planned
 * fault makes them fail; 0 means success. Time is a count of ticks that Idle moves on, and keys
 * and signals fall due by it.
 */
#include "support/sim_host.h"

#include <algorithm>
#include <sstream>

#include "startup/run_codewash.h"

namespace codewash {

SimHost::SimHost() = default;

// Makes sub/a.txt and SUB\A.TXT one file. The maps and lists hold names in this form, so a name
// must pass through here before it is looked up.
std::string SimHost::Key(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return key;
}

void SimHost::AddFile(const std::string& name, std::string content) {
  files_[Key(name)] = std::move(content);
}

void SimHost::AddDevice(const std::string& name) {
  // The bare lookup creates an empty entry if there is none and leaves existing content alone.
  files_[Key(name)];
  devices_.push_back(Key(name));
}

int SimHost::RunTail(const std::string& tail) {
  std::vector<std::string> arguments;
  std::istringstream words(tail);
  // Splits at white space only: several blanks make no empty argument, and quotes have no special
  // meaning.
  for (std::string word; words >> word;) arguments.push_back(word);
  return RunArguments(arguments);
}

int SimHost::RunArguments(const std::vector<std::string>& arguments) {
  const int code = RunCodewash(*this, arguments);
  // The screen was the run's and may be gone now, so Idle must not find the pointer again.
  live_screen_ = nullptr;
  return code;
}

bool SimHost::Exists(const std::string& name) const { return files_.count(Key(name)) > 0; }

std::string SimHost::FileText(const std::string& name) const {
  auto it = files_.find(Key(name));
  return it == files_.end() ? std::string() : it->second;
}

int SimHost::open_handles() const { return static_cast<int>(handles_.size()); }

// The namespace is needed, as the bare name would find this method.
std::string SimHost::RowText(int row) const { return codewash::RowText(last_screen_, row); }

void SimHost::Record(Op op, const std::string& key) {
  // The names stand in the order of Op, whose value is the index here. The length of this log also
  // sets off a signal planned by operation count.
  static constexpr const char* kNames[] = {"OPENREAD", "OPENAPPEND", "READ",   "WRITE",
                                           "CLOSE",    "DELETE",     "COMMIT", "ANY"};
  operations_.push_back(std::string(kNames[static_cast<int>(op)]) + " " + key);
}

namespace {

// True for "NAME~<n>", the temporary an output named NAME is written into.
bool IsTemporaryOf(const std::string& key, const std::string& name) {
  // The length test asks for at least one character after the tilde: OUT.TXT~12 belongs to
  // OUT.TXT, OUT.TXT~ does not.
  if (key.size() <= name.size() + 1 || !key.starts_with(name) || key[name.size()] != '~') {
    return false;
  }
  return key.find_first_not_of("0123456789", name.size() + 1) == std::string::npos;
}

}  // namespace

int SimHost::Check(Op op, const std::string& key, std::size_t size, std::size_t* allowed) {
  Record(op, key);
  // Every matching rule counts the operation, also when an earlier rule fails it.
  int failure = 0;
  for (Fault& fault : faults_) {
    if (fault.op != Op::kAny && fault.op != op) continue;
    if (!fault.name.empty() && Key(fault.name) != key && !IsTemporaryOf(key, Key(fault.name))) {
      continue;
    }
    // This kind of rule lets a file grow to a set size. With a limit of 100, 80 bytes there and 50
    // to write, 20 are allowed and the write fails. Writes must therefore pass a place for the
    // allowed count.
    if (fault.after_bytes) {
      if (op != Op::kWrite) continue;
      const std::size_t have = files_[key].size();
      if (have + size <= *fault.after_bytes || failure) continue;
      *allowed = *fault.after_bytes > have ? *fault.after_bytes - have : 0;
      failure = fault.code;
      continue;
    }
    const int seen = fault.seen++;
    // With skip 2 and times 1, the first two matching operations pass, the third fails and later
    // ones pass again. The first rule to fail gives the code.
    if (!failure && seen >= fault.skip && seen < fault.skip + fault.times) failure = fault.code;
  }
  return failure;
}

int SimHost::OpenForReading(const std::string& name, FileHandle* file) {
  const std::string key = Key(name);
  *file = -1;
  // Checked before the file is looked for, so the attempt is logged and a fault can hit even a
  // missing file.
  if (int code = Check(Op::kOpenRead, key)) return code;
  if (!files_.count(key)) return 53;
  *file = next_handle_++;
  handles_[*file] = Handle{key, false};
  return 0;
}

int SimHost::CheckReadable(const std::string& name) {
  FileHandle file = -1;
  // A real open and close, so both appear in the log and count for the fault rules.
  if (const int code = OpenForReading(name, &file)) return code;
  Close(file);
  return 0;
}

int SimHost::CreateForAppending(const std::string& name, FileHandle* file) {
  if (const int code = OpenForAppending(name, file)) return code;
  // Emptied only once the open has succeeded; a failed one leaves the old content.
  files_[Key(name)].clear();
  return 0;
}

int SimHost::PendingSignal() {
  // Nothing clears a signal that is due, so it is reported again at each call.
  if (signal_tick_ && ticks_ >= *signal_tick_) return signal_;
  if (signal_operations_ && operations_.size() >= *signal_operations_) return signal_;
  return 0;
}

int SimHost::OpenForAppending(const std::string& name, FileHandle* file) {
  const std::string key = Key(name);
  *file = -1;
  if (int code = Check(Op::kOpenAppend, key)) return code;
  files_[key];
  *file = next_handle_++;
  handles_[*file] = Handle{key, true};
  return 0;
}

int SimHost::Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t* got) {
  *got = 0;
  // Gives success with no bytes, which looks like the end of the file; the caller has to ask for
  // the signal to tell them apart.
  if (PendingSignal() != 0) return 0;  // as a waiting read gives way to the signal
  auto it = handles_.find(file);
  if (it == handles_.end()) return 52;
  if (int code = Check(Op::kRead, it->second.key)) return code;
  const std::string& content = files_[it->second.key];
  std::size_t& position = *it->second.position;
  // The inner min keeps the subtraction from wrapping if the file was emptied or cut after it was
  // read: 10 bytes and position 14 give 0.
  const std::size_t n = std::min(capacity, content.size() - std::min(content.size(), position));
  std::copy_n(content.data() + position, n, buffer);
  position += n;
  *got = n;
  return 0;
}

void SimHost::ReadLast(FileHandle file, std::size_t most, std::string* bytes, std::uint64_t* size) {
  bytes->clear();
  *size = 0;
  auto it = handles_.find(file);
  // Standard input and unknown handles give no bytes and size 0. The reading position does not
  // move, and nothing is logged.
  if (it == handles_.end() || it->second.key == Key(kStandardInputFile)) return;
  const std::string& content = files_[it->second.key];
  *bytes = content.substr(content.size() - std::min(most, content.size()));
  *size = content.size();
}

bool SimHost::OpenReadAhead(FileHandle file, FileHandle* ahead) {
  *ahead = -1;
  auto it = handles_.find(file);
  if (it == handles_.end() || it->second.writing || it->second.key == Key(kStandardInputFile)) {
    return false;
  }
  *ahead = next_handle_++;
  // A read through either handle moves both on, but each has to be closed by itself.
  handles_[*ahead] = it->second;  // the same position
  return true;
}

int SimHost::Write(FileHandle file, const char* data, std::size_t size, std::size_t* written) {
  *written = 0;
  auto it = handles_.find(file);
  if (it == handles_.end() || !it->second.writing) return 52;
  std::size_t allowed = 0;
  if (int code = Check(Op::kWrite, it->second.key, size, &allowed)) {
    // A failed write still stores and reports the part that was allowed, as on a disk that fills
    // up.
    files_[it->second.key].append(data, allowed);
    *written = allowed;
    return code;
  }
  files_[it->second.key].append(data, size);
  *written = size;
  return 0;
}

int SimHost::Close(FileHandle file) {
  auto it = handles_.find(file);
  if (it == handles_.end()) return 52;
  // Copied first, because the erase below ends the entry that holds it.
  const std::string key = it->second.key;
  handles_.erase(it);  // a failed close still releases the handle, as DOS does
  return Check(Op::kClose, key);
}

int SimHost::Delete(const std::string& name) {
  const std::string key = Key(name);
  if (int code = Check(Op::kDelete, key)) return code;
  return files_.erase(key) ? 0 : 53;
}

// No folder is kept; the call is only logged as an OPENAPPEND and can be made to fail as one.
int SimHost::MakeFolder(const std::string& name) { return Check(Op::kOpenAppend, Key(name)); }

int SimHost::SameFile(const std::string& a, const std::string& b, bool* same) {
  *same = Key(a) == Key(b) && files_.count(Key(a));
  return 0;
}

bool SimHost::WrittenAsItIs(const std::string& name) {
  return std::find(devices_.begin(), devices_.end(), Key(name)) != devices_.end();
}

int SimHost::MoveAside(const std::string& name, std::string* aside) {
  const std::string key = Key(name);
  if (!files_.count(key)) return 53;
  // The counter runs on over all calls, and names already in use are passed over. The first file
  // moved gets .ASIDE1 after its name.
  do {
    *aside = key + ".ASIDE" + std::to_string(++aside_counter_);
  } while (files_.count(*aside));
  files_[*aside] = std::move(files_[key]);
  files_.erase(key);
  return 0;
}

int SimHost::OpenOutput(const std::string& name, FileHandle* file, std::string* temporary) {
  const std::string key = Key(name);
  *file = -1;
  temporary->clear();
  if (int code = Check(Op::kOpenAppend, key)) return code;
  std::string into = key;
  // A device is written directly and the temporary's name stays empty. Any other output goes into
  // the first free numbered name, OUT~2 if OUT~1 exists, so the old file stays whole until
  // CommitOutput.
  if (std::find(devices_.begin(), devices_.end(), key) == devices_.end()) {
    int n = 1;
    while (files_.count(key + "~" + std::to_string(n))) ++n;
    into = *temporary = key + "~" + std::to_string(n);
  }
  files_[into];
  *file = next_handle_++;
  handles_[*file] = Handle{into, true};
  return 0;
}

int SimHost::CommitOutput(const std::string& temporary, const std::string& name) {
  const std::string key = Key(name);
  // Faults match the final name here. If one strikes, both the temporary and the old file stay as
  // they were.
  if (int code = Check(Op::kCommit, key)) return code;
  auto it = files_.find(Key(temporary));
  if (it == files_.end()) return 53;
  files_[key] = std::move(it->second);
  files_.erase(Key(temporary));
  return 0;
}

int SimHost::OpenStandardOutput(FileHandle* file) {
  const std::string key = Key(kStandardOutputFile);
  *file = -1;
  // Returns before Check, so a closed output is neither logged nor counted by the fault rules.
  if (standard_output_closed) return kOutputClosed;
  if (int code = Check(Op::kOpenAppend, key)) return code;
  files_[key];
  *file = next_handle_++;
  handles_[*file] = Handle{key, true};
  return 0;
}

void SimHost::TakeUtf8(FileHandle file) {
  if (const auto handle = handles_.find(file); handle != handles_.end()) {
    // The name is kept and not the handle, so it outlasts the close.
    utf8_outputs_.push_back(handle->second.key);
  }
}

int SimHost::OpenStandardInput(FileHandle* file) {
  const std::string key = Key(kStandardInputFile);
  *file = -1;
  if (int code = Check(Op::kOpenRead, key)) return code;
  // Input that was never given reads as empty, where a missing file would fail to open.
  files_[key];
  *file = next_handle_++;
  handles_[*file] = Handle{key, false};
  return 0;
}

void SimHost::Idle() {
  // The hook runs before the tick is counted, so a key planned for tick 1 is not yet ready during
  // the first call.
  if (live_screen_ && on_idle) on_idle(*live_screen_);
  ++ticks_;
}

// Each entry is the tick at which a key comes due. Only the next one is looked at, so with 3
// before 1 the second waits for the first to be read.
bool SimHost::KeyPressed() { return next_key_ < keys_.size() && keys_[next_key_] <= ticks_; }

int SimHost::ReadKey() {
  if (!KeyPressed()) return 0;
  ++next_key_;
  return 13;
}

void SimHost::CaptureScreenWhen(std::function<bool(const Screen&)> when) {
  // Takes the place of any hook set before. The first screen that fits is copied and later ones
  // leave it alone.
  on_idle = [this, when = std::move(when)](const Screen& screen) {
    if (!captured_ && when(screen)) captured_ = screen;
  };
}

void SimHost::Present(const Screen& screen) {
  // Only the address is kept, so the screen must live until Finish or the end of the run.
  live_screen_ = &screen;
  if (drawing_) ++frames_;
  if (on_present) on_present(screen);
}

void SimHost::Finish(const Screen& screen) {
  // A copy, so that RowText can still read it after the run.
  last_screen_ = screen;
  live_screen_ = nullptr;
}

void SimHost::DrawNothing() {
  drawing_ = false;
  terminal = false;
}

}  // namespace codewash
