#include "api/stripper.h"

#include <utility>

#include "platform/local_clock.h"
#include "runtime/port_options.h"

namespace codewash {
namespace {

// The most input one call of the line pipeline takes, where the lines allow: its output stays
// small however large the pieces are that the caller feeds.
constexpr std::size_t kMostChunk = 256 * 1024;

PortOptions ReadingOptions(const StreamSettings& settings) {
  PortOptions port;
  port.format = settings.format;
  port.ice = settings.ice;
  port.all_codes = settings.all_codes;
  return port;
}

}  // namespace

std::string Stripper::Readings::Date() { return settings_.date ? *settings_.date : LocalDate(); }

std::string Stripper::Readings::Time() { return settings_.time ? *settings_.time : LocalTime(); }

Stripper::Stripper(StreamSettings settings, StreamSink& sink)
    : settings_(std::move(settings)), sink_(sink), chunker_(settings_.lf_ends_line) {
  context_.all_codes = settings_.all_codes;
  context_.lf_ends_line = settings_.lf_ends_line;
  context_.source = &readings_;
  if (settings_.format != OutputFormat::kText) {
    reading_.emplace(ReadingOptions(settings_), settings_.strip);
  }
}

int Stripper::Feed(std::string_view bytes) {
  if (status_ != 0 || chunker_.ended() || bytes.empty()) return status_;
  chunker_.Add(bytes);
  while (status_ == 0) {
    const std::size_t cut = chunker_.NextCut(0, kMostChunk);
    if (cut == LineChunker::kAll) break;
    Strip(chunker_.held().substr(0, cut));
    chunker_.Drop(cut);
  }
  return status_;
}

int Stripper::Finish() {
  finished_ = true;
  if (status_ != 0) return status_;
  if (!chunker_.held().empty()) Strip(chunker_.held());
  chunker_.Drop(chunker_.held().size());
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
  reading_->writer.AppendStart(settings_.title, formatted_);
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
