#include "runtime/files.h"

#include <algorithm>

#include "runtime/end_on_signal.h"
#include "runtime/handler.h"
#include "runtime/run.h"
#include "runtime/waits.h"
#include "strings/text.h"

namespace codewash {

int Files::Add(FileHandle handle) {
  for (std::size_t id = 0; id < files_.size(); ++id) {
    if (files_[id].handle < 0) {
      files_[id] = OpenFile();
      files_[id].handle = handle;
      return static_cast<int>(id);
    }
  }
  files_.emplace_back().handle = handle;
  return static_cast<int>(files_.size() - 1);
}

Files::OpenFile* Files::Get(int id) {
  if (id < 0 || id >= static_cast<int>(files_.size()) || files_[id].handle < 0) return nullptr;
  return &files_[id];
}

void Files::Remove(int id) {
  if (OpenFile* file = Get(id)) *file = OpenFile{};
}

std::vector<int> Files::Ids() const {
  std::vector<int> ids;
  for (std::size_t id = 0; id < files_.size(); ++id) {
    if (files_[id].handle >= 0) ids.push_back(static_cast<int>(id));
  }
  return ids;
}

namespace {

template <typename Notes>
void NoteLineEnds(Notes& notes, const char* data, std::size_t size) {
  if (notes.cr_lf) return;
  const std::string_view bytes(data, size);
  if (bytes.find("\r\n") != std::string_view::npos) notes.cr_lf = true;
  if (!notes.line_feed) notes.line_feed = bytes.find('\n') != std::string_view::npos;
}

}  // namespace

bool ReadOnlyBareLineFeeds(Run& run, int id) {
  const Files::OpenFile* file = run.files.Get(id);
  return file != nullptr && file->line_feed && !file->cr_lf;
}

int OpenForReading(Run& run, const std::string& name) {
  FileHandle handle = -1;
  Retrying(run, [&] { return run.host.OpenForReading(name, &handle); });
  return run.files.Add(handle);
}

int CreateForAppending(Run& run, const std::string& name) {
  FileHandle handle = -1;
  Retrying(run, [&] { return run.host.CreateForAppending(name, &handle); });
  return run.files.Add(handle);
}

namespace {

// Makes sure a byte is buffered unless the file is at its physical end.
bool Fill(Run& run, Files::OpenFile& file) {
  if (file.in_pos < file.in_end) return true;
  if (file.at_eof) return false;
  file.in.resize(Files::kBlock);
  // The read may wait on a slow input, and a frame the host draws meanwhile must be current.
  ShowScreen(run);
  std::size_t got = 0;
  EndIfSignalled(run);
  Retrying(run, [&] { return run.host.Read(file.handle, file.in.data(), file.in.size(), &got); });
  // A read that a signal cut short brought nothing: that is no end of the file.
  EndIfSignalled(run);
  file.in_pos = 0;
  file.in_end = got;
  NoteLineEnds(file, file.in.data(), got);
  file.at_eof = got == 0;
  return got > 0;
}

}  // namespace

bool AtEndOfInput(Run& run, int id) {
  Files::OpenFile& file = *run.files.Get(id);
  return !Fill(run, file) || file.in[file.in_pos] == kCtrlZ;
}

void ReadLine(Run& run, int id, std::string& line) {
  Files::OpenFile& file = *run.files.Get(id);
  line.clear();
  while (Fill(run, file)) {
    const char* begin = file.in.data() + file.in_pos;
    const char* end = file.in.data() + file.in_end;
    // Plain bytes are copied in runs; only the four special bytes need a look.
    const char* stop = std::find_if(
        begin, end, [](char c) { return c == '\r' || c == '\n' || c == '\0' || c == kCtrlZ; });
    line.append(begin, stop);
    file.in_pos += stop - begin;
    if (stop == end) continue;
    const char c = *stop;
    if (c == kCtrlZ) return;  // left in place: the input ends here
    ++file.in_pos;
    if (c == '\0') continue;
    if (c == '\n' && run.options.lf_ends_line) return;
    if (c == '\n' || (c == '\r' && !line.empty() && line.back() == '\n')) {
      // A line feed that ends no line, and a CR straight after it, stay in the line.
      line.push_back(c);
      continue;
    }
    // A carriage return ends the line; a line feed right after it belongs to it.
    if (Fill(run, file) && file.in[file.in_pos] == '\n') ++file.in_pos;
    return;
  }
}

void ReadLastBytes(Run& run, int id, std::size_t most, std::string* bytes, std::uint64_t* size) {
  run.host.ReadLast(run.files.Get(id)->handle, most, bytes, size);
}

namespace {

// One read of ReadBlock's, its notes in `notes`: the file's own, or those of reads apart.
template <typename Notes>
int ReadNoting(Host& host, FileHandle handle, Notes& notes, char* buffer, std::size_t capacity,
               std::size_t* got) {
  if (const int code = host.Read(handle, buffer, capacity, got)) return code;
  NoteLineEnds(notes, buffer, *got);
  // A read that a signal cut short brought nothing: that is no end of the file.
  if (*got == 0 && host.PendingSignal() != 0) return 0;
  notes.at_eof = *got == 0;
  return 0;
}

}  // namespace

int ReadBlock(Run& run, int id, char* buffer, std::size_t capacity, std::size_t* got) {
  Files::OpenFile& file = *run.files.Get(id);
  *got = 0;
  if (file.at_eof) return 0;
  // The read may wait on a slow input, and a frame the host draws meanwhile must be current.
  ShowScreen(run);
  return ReadNoting(run.host, file.handle, file, buffer, capacity, got);
}

FileHandle OpenReadAhead(Run& run, int id) {
  // The error log and the outputs a failure opens need handles too: only one to spare.
  constexpr int kKeptForFailures = 3;
  const Files::OpenFile& file = *run.files.Get(id);
  FileHandle ahead = -1;
  if (file.at_eof || run.host.FreeFileHandles() <= kKeptForFailures ||
      !run.host.OpenReadAhead(file.handle, &ahead)) {
    return -1;
  }
  return ahead;
}

ReadNotes NotesOfReads(Run& run, int id) {
  const Files::OpenFile& file = *run.files.Get(id);
  return {file.at_eof, file.line_feed, file.cr_lf};
}

int ReadBlockApart(Host& host, FileHandle ahead, ReadNotes& notes, char* buffer,
                   std::size_t capacity, std::size_t* got) {
  *got = 0;
  if (notes.at_eof) return 0;
  return ReadNoting(host, ahead, notes, buffer, capacity, got);
}

void TakeReadNotes(Run& run, int id, const ReadNotes& notes) {
  Files::OpenFile& file = *run.files.Get(id);
  file.at_eof = file.at_eof || notes.at_eof;
  file.line_feed = file.line_feed || notes.line_feed;
  file.cr_lf = file.cr_lf || notes.cr_lf;
}

void WriteBytes(Run& run, int id, std::string_view bytes) {
  Files::OpenFile& file = *run.files.Get(id);
  // The buffer's room is taken before any byte goes out: memory that runs out then fails
  // the write before it starts, never between two of its blocks, part way through a line.
  if (file.out.capacity() < Files::kBlock) file.out.reserve(Files::kBlock);
  // The host sees whole blocks, several at once when that much comes at once: fewer calls.
  constexpr std::size_t kMostBlocks = 16;
  while (!bytes.empty()) {
    if (file.out.empty() && bytes.size() >= Files::kBlock) {
      // Whole blocks go to the host from the caller's bytes, saving the copy into the
      // buffer; what the host did not take is buffered, and handled, as flushing would.
      const std::size_t blocks = std::min(bytes.size() / Files::kBlock, kMostBlocks);
      const std::size_t whole = blocks * Files::kBlock;
      if (file.out.capacity() < whole) file.out.reserve(whole);
      std::size_t written = 0;
      const int code = run.host.Write(file.handle, bytes.data(), whole, &written);
      file.out.assign(bytes.substr(written, whole - written));
      bytes.remove_prefix(whole);
      if (code == 0) continue;
      file.write_failed = true;
      HandleFailure(run, code);
      file.write_failed = false;
      FlushFile(run, id);
      continue;
    }
    const std::size_t room = file.out.size() < Files::kBlock ? Files::kBlock - file.out.size() : 0;
    const std::size_t take = std::min(room, bytes.size());
    file.out.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (file.out.size() >= Files::kBlock) FlushFile(run, id);
  }
}

void FlushFile(Run& run, int id) {
  Files::OpenFile& file = *run.files.Get(id);
  while (!file.out.empty()) {
    std::size_t written = 0;
    const int code = run.host.Write(file.handle, file.out.data(), file.out.size(), &written);
    file.out.erase(0, written);
    if (code == 0) break;
    file.write_failed = true;
    HandleFailure(run, code);
    file.write_failed = false;
  }
}

void WriteLine(Run& run, int id, std::string_view text) {
  Files::OpenFile& file = *run.files.Get(id);
  file.out.append(text).append("\r\n");
  if (file.out.size() >= Files::kBlock) FlushFile(run, id);
}

void CloseFile(Run& run, int id) {
  FlushFile(run, id);
  const FileHandle handle = run.files.Get(id)->handle;
  run.files.Remove(id);
  // A failed close has released the handle all the same, so a retry has nothing to do.
  if (const int code = run.host.Close(handle)) HandleFailure(run, code);
}

void CloseAllFiles(Run& run) {
  for (int id : run.files.Ids()) CloseFile(run, id);
}

void HandOverAllOutput(Run& run) {
  for (int id : run.files.Ids()) {
    Files::OpenFile& file = *run.files.Get(id);
    if (file.write_failed || file.out.empty()) continue;
    std::size_t written = 0;
    const int code = run.host.Write(file.handle, file.out.data(), file.out.size(), &written);
    file.out.erase(0, written);
    // What would not go now will not go later either: it is not tried again.
    if (code != 0) file.write_failed = true;
  }
}

void AbandonAllFiles(Run& run) {
  HandOverAllOutput(run);
  for (int id : run.files.Ids()) {
    run.host.Close(run.files.Get(id)->handle);
    run.files.Remove(id);
  }
}

}  // namespace codewash
