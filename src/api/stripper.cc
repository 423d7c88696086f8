#include "api/stripper.h"

#include <cstring>
#include <utility>

#include "platform/local_clock.h"
#include "runtime/port_options.h"
#include "strings/sauce.h"
#include "strings/text.h"
#include "strip/line_split.h"

namespace codewash {
namespace {

// The most input one call of the line pipeline takes: its output stays small however large
// the pieces are that the caller feeds.
constexpr std::size_t kMostChunk = 256 * 1024;

PortOptions ReadingOptions(const StreamSettings& settings) {
  PortOptions port;
  port.format = settings.format;
  port.ice = settings.ice;
  port.all_codes = settings.all_codes;
  port.columns = settings.columns;
  return port;
}

}  // namespace

std::string Stripper::Readings::Date() { return settings_.date ? *settings_.date : LocalDate(); }

std::string Stripper::Readings::Time() { return settings_.time ? *settings_.time : LocalTime(); }

Stripper::Stripper(StreamSettings settings, StreamSink& sink)
    : settings_(std::move(settings)), sink_(sink) {
  context_.all_codes = settings_.all_codes;
  context_.lf_ends_line = settings_.lf_ends_line;
  context_.source = &readings_;
  if (settings_.format != OutputFormat::kText) {
    reading_.emplace(ReadingOptions(settings_), settings_.strip);
    reading_->spill = [this](std::string& text) { sink_.Take(text); };
  }
}

bool Stripper::SeeInputEnd(std::string_view end, std::uint64_t size) {
  if (fed_ || started_) return false;
  const SauceReading sauce = ReadSauce(end, size);
  if (!sauce.record) return true;
  if (!sauce.record->title.empty()) {
    settings_.title.clear();
    AppendCp437AsUtf8(sauce.record->title, settings_.title);
  }
  author_.clear();
  AppendCp437AsUtf8(sauce.record->author, author_);
  return true;
}

int Stripper::Feed(std::string_view bytes) {
  fed_ = true;
  if (status_ != 0 || ended_ || bytes.empty()) return status_;
  if (const void* z = std::memchr(bytes.data(), kCtrlZ, bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()));
    ended_ = true;
  }
  pending_.append(bytes);
  const std::string_view all(pending_);
  const bool lf = settings_.lf_ends_line;
  std::size_t from = 0;
  while (status_ == 0) {
    std::size_t cut;
    if (all.size() - from > kMostChunk) {
      cut = FindLastLineCut(all.substr(0, from + kMostChunk), from, lf);
      // A line longer than a chunk goes whole.
      if (cut == std::string_view::npos || cut <= from)
        cut = FindLineCut(all, from + kMostChunk, lf);
    } else {
      cut = FindLastLineCut(all, std::max(from, searched_), lf);
    }
    if (cut == std::string_view::npos || cut <= from) break;
    Strip(all.substr(from, cut - from));
    from = cut;
  }
  pending_.erase(0, from);
  // A cut depends on the bytes just before it: the last few are looked at again.
  searched_ = pending_.size() > 4 ? pending_.size() - 4 : 0;
  return status_;
}

int Stripper::Finish() {
  finished_ = true;
  if (status_ != 0) return status_;
  if (!pending_.empty()) Strip(pending_);
  pending_.clear();
  if (status_ != 0) return status_;
  if (reading_) {
    Start();
    formatted_.clear();
    reading_->writer.AppendEnd(formatted_);
    if (!formatted_.empty()) sink_.Take(formatted_);
  }
  return status_;
}

void Stripper::Start() {
  if (started_ || !reading_) return;
  started_ = true;
  formatted_.clear();
  reading_->writer.AppendStart(settings_.title, formatted_, author_);
  if (!formatted_.empty()) sink_.Take(formatted_);
}

void Stripper::Strip(std::string_view chunk) {
  if (reading_) {
    Start();
    StripChunkReading(context_, settings_.strip, chunk, *reading_, result_, formatted_);
  } else {
    StripChunk(context_, settings_.strip, chunk, result_);
  }
  const std::string& out = reading_ ? formatted_ : result_.out;
  if (!out.empty()) sink_.Take(out);
  if (result_.failed) status_ = result_.failure.code;
}

}  // namespace codewash
