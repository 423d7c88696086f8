#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strings/output_format.h"
#include "strip/chunk_reading.h"
#include "strip/chunk_strip.h"
#include "strip/strip_options.h"

namespace codewash {

/// What a library caller asks of a stream, its strings copied.
struct StreamSettings {
  StripOptions strip;
  bool all_codes = false;
  bool lf_ends_line = false;
  bool ice = false;
  OutputFormat format = OutputFormat::kText;
  std::optional<std::string> date, time;  // unset: the local clock
  std::vector<std::string> environment;
  std::string title;
  int columns = kFormatColumns;
};

/// Where a stream's lines go: bytes of whole lines, in order.
class StreamSink {
 public:
  virtual void Take(std::string_view bytes) = 0;

 protected:
  ~StreamSink() = default;
};

/// One input stream through the line core: bytes in, in pieces of any size; whole lines out
/// as soon as they are complete. The input is cut where the program's reader may cut it, so
/// the output is the program's whatever the pieces. Failures stick: the lines before a
/// failing line go out, then every call gives the failure's code.
class Stripper {
 public:
  Stripper(StreamSettings settings, StreamSink& sink);
  Stripper(const Stripper&) = delete;
  Stripper& operator=(const Stripper&) = delete;

  /// Before the first Feed: the input's last bytes and its size, whose SAUCE record titles an
  /// HTML page. False once the input has begun.
  bool SeeInputEnd(std::string_view end, std::uint64_t size);
  /// Takes the next bytes of input; a Ctrl-Z ends it. Returns 0 or the failure's code.
  int Feed(std::string_view bytes);
  /// Ends the input: the last line goes out, then a format's end. Returns 0 or the failure's
  /// code.
  int Finish();
  /// True once Finish has run.
  bool finished() const { return finished_; }
  /// Ends the stream with `code` (out of memory in the caller's glue).
  void FailWith(int code) { status_ = code; }

 private:
  // The settings' date, time and environment; the local clock for what they lack.
  class Readings final : public ReadingSource {
   public:
    explicit Readings(const StreamSettings& settings) : settings_(settings) {}
    std::string Date() override;
    std::string Time() override;
    std::vector<std::string> Environment() override { return settings_.environment; }

   private:
    const StreamSettings& settings_;
  };

  void Start();
  void Strip(std::string_view chunk);

  StreamSettings settings_;
  StreamSink& sink_;
  Readings readings_{settings_};
  LineContext context_;
  std::optional<SecondReading> reading_;  // a format other than the plain text
  ChunkResult result_;
  std::string formatted_;
  std::string pending_;       // the bytes after the last cut
  std::size_t searched_ = 0;  // how far `pending_` is known to hold no cut
  bool started_ = false;      // a format's start has gone out
  bool fed_ = false;          // input has come
  std::string author_;        // the SAUCE record's, for an HTML page
  bool ended_ = false;        // a Ctrl-Z ended the input
  bool finished_ = false;
  int status_ = 0;
};

}  // namespace codewash
