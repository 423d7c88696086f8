/*
 * Drives one input stream from raw pieces to finished output. Fed bytes collect in the chunker,
 * are cut into chunks, rewritten by the line pipeline and handed to the sink, with a format's
 * start before the first chunk and its end after the last. The first nonzero status stops
 * stripping and output, so later calls just return it. SeeInputEnd has to come before any input,
 * and ReportJson after Finish.
 */
#include "api/stripper.h"

#include <algorithm>
#include <utility>

#include "platform/local_clock.h"
#include "runtime/failure_line.h"
#include "runtime/port_options.h"
#include "strings/sauce.h"

namespace codewash {
namespace {

// The most input one call of the line pipeline takes, where the lines allow: its output stays
// small however large the pieces are that the caller feeds.
constexpr std::size_t kMostChunk = 256 * 1024;

// Of the bytes after a Ctrl-Z, as many as a SAUCE record with its comments takes.
constexpr std::size_t kSauce = kSauceReach;

PortOptions ReadingOptions(const StreamSettings& settings) {
  PortOptions port;
  port.format = settings.format;
  port.ice = settings.ice;
  port.macros = settings.macros;
  port.all_codes = settings.all_codes;
  port.report = settings.report;
  port.columns = settings.columns;
  port.font = settings.font;
  return port;
}

}  // namespace

std::string Stripper::Readings::Date() { return settings_.date ? *settings_.date : LocalDate(); }

std::string Stripper::Readings::Time() { return settings_.time ? *settings_.time : LocalTime(); }

Stripper::Stripper(StreamSettings settings, StreamSink& sink)
    : settings_(std::move(settings)), sink_(sink), chunker_(settings_.lf_ends_line) {
  // The context and the spill callback keep pointers into this object, which is why it can be
  // neither copied nor moved.
  context_.all_codes = settings_.all_codes;
  context_.keep_macros = settings_.macros != MacroMode::kSample;
  context_.lf_ends_line = settings_.lf_ends_line;
  context_.source = &readings_;
  if (settings_.format != OutputFormat::kText || settings_.report) {
    reading_.emplace(ReadingOptions(settings_), settings_.strip);
    reading_->spill = [this](std::string& text) { Hand(text); };
  }
}

bool Stripper::SeeInputEnd(std::string_view end, std::uint64_t size) {
  if (fed_ != 0 || started_) return false;
  input_end_.assign(end.substr(end.size() - std::min(end.size(), kSauceReach)));
  input_size_ = size;
  const SauceReading sauce = ReadSauce(input_end_, size);
  if (!sauce.record) return true;
  // A record's title replaces the caller's only when it isn't empty.
  if (!sauce.record->title.empty()) {
    settings_.title.clear();
    AppendCp437AsUtf8(sauce.record->title, settings_.title);
  }
  author_.clear();
  AppendCp437AsUtf8(sauce.record->author, author_);
  return true;
}

int Stripper::Feed(std::string_view bytes) {
  fed_ += bytes.size();
  if (status_ != 0 || bytes.empty()) return status_;
  KeepTail(chunker_.Add(bytes));
  // What is left without a cut stays held for the next Feed or for Finish.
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
  if (status_ != 0 || !reading_ || !reading_->formatted) return status_;
  // Does something only when no chunk was stripped, as with empty input: the page still gets its
  // start before its end.
  Start();
  formatted_.clear();
  reading_->writer.AppendEnd(formatted_, reading_->colours.current);
  Hand(formatted_);
  return status_;
}

void Stripper::FailWith(int code) {
  status_ = code;
  failure_text_ = code == kSinkFailed ? "the sink could not take the output" : FailureInWords(code);
}

std::string Stripper::ReportJson(std::string_view name) const {
  CodeReport report = reading_ && reading_->report ? *reading_->report : CodeReport{};
  // The end the caller showed, when it did; else what came after the Ctrl-Z.
  SauceReading sauce;
  if (input_size_ != 0) sauce = ReadSauce(input_end_, input_size_);
  if (chunker_.ended()) {
    // The Ctrl-Z's offset: with 100 bytes fed and 29 after it, 100 - 29 - 1 = 70.
    const std::uint64_t ctrl_z = fed_ - after_ - 1;
    if (input_size_ == 0) {
      sauce = ReadSauceAfterCtrlZ(tail_, fed_);
    } else if (ctrl_z + input_end_.size() < input_size_) {
      sauce = ReadSauceAfterCtrlZ(input_end_, input_size_);
    }
  }
  report.SawEnd(after_ != 0, std::move(sauce));
  return codewash::ReportJson(name, report);
}

void Stripper::Start() {
  if (started_ || !reading_ || !reading_->formatted) return;
  // Set before handing over, so the start is never sent twice, even if the sink refuses it.
  started_ = true;
  formatted_.clear();
  reading_->writer.AppendStart(settings_.title, formatted_, author_);
  Hand(formatted_);
}

void Stripper::Strip(std::string_view chunk) {
  if (reading_) {
    Start();
    if (status_ != 0) return;
    StripChunkReading(context_, settings_.strip, chunk, *reading_, result_, formatted_);
  } else {
    StripChunk(context_, settings_.strip, chunk, result_);
  }
  // Output goes out before the failure is looked at, so the lines ahead of a failing one still
  // reach the sink. If the sink fails here, its status wins.
  Hand(reading_ && reading_->formatted ? formatted_ : result_.out);
  if (!result_.failed || status_ != 0) return;
  status_ = result_.failure.code;
  failure_text_ = result_.failure.cause.empty() ? FailureInWords(status_) : result_.failure.cause;
}

void Stripper::Hand(std::string_view bytes) {
  if (status_ == 0 && !bytes.empty() && !sink_.Take(bytes)) FailWith(kSinkFailed);
}

void Stripper::KeepTail(std::string_view bytes) {
  if (!settings_.report || bytes.empty()) return;
  after_ += bytes.size();
  tail_.append(bytes.substr(bytes.size() - std::min(bytes.size(), kSauce)));
  // Trimming only past twice the reach keeps small pieces from shifting the tail on every call,
  // and the last kSauce bytes are always there.
  if (tail_.size() > 2 * kSauce) tail_.erase(0, tail_.size() - kSauce);
}

}  // namespace codewash
