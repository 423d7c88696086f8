#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/line_context.h"
#include "runtime/port_options.h"
#include "strings/output_format.h"
#include "strip/chunk_reading.h"
#include "strip/chunk_strip.h"
#include "strip/line_chunker.h"
#include "strip/strip_options.h"

namespace codewash {

/// What a library caller asks of a stream, its strings copied.
struct StreamSettings {
  StripOptions strip;
  bool all_codes = false;
  bool lf_ends_line = false;
  bool ice = false;
  OutputFormat format = OutputFormat::kText;
  MacroMode macros = MacroMode::kSample;
  std::optional<std::string> date, time;  // unset: the local clock
  std::vector<std::string> environment;
  std::string title;
  int columns = kFormatColumns;
  std::shared_ptr<const PsfFont> font;  // png's
  bool report = false;  // the codes are counted for ReportJson
};

/// Where a stream's lines go: bytes of whole lines, in order.
class StreamSink {
 public:
  /// False when the bytes could not be taken: the stream then ends with kSinkFailed.
  virtual bool Take(std::string_view bytes) = 0;

 protected:
  ~StreamSink() = default;
};

/// One input stream through the line core: bytes in, in pieces of any size; whole lines out
/// as soon as they are complete. The input is read and cut by the program's own reader, so
/// the output is the program's whatever the pieces, and each piece costs its own size. Failures
/// stick: the lines before a failing line go out, then every call gives the failure's code.
class Stripper {
 public:
  /// The code of a stream whose sink could not take its output; no failure code of the
  /// program's is negative.
  static constexpr int kSinkFailed = -3;

  Stripper(StreamSettings settings, StreamSink& sink);
  Stripper(const Stripper&) = delete;
  Stripper& operator=(const Stripper&) = delete;

  /// Takes the next bytes of input; a Ctrl-Z ends it. Returns 0 or the failure's code.
  int Feed(std::string_view bytes);
  /// Ends the input: the last line goes out, then a format's end. Returns 0 or the failure's
  /// code.
  int Finish();
  /// Before the first Feed: the input's last bytes and its size, whose SAUCE record titles an
  /// HTML page and goes into the report. False once the input has begun.
  bool SeeInputEnd(std::string_view end, std::uint64_t size);
  /// True once Finish has run.
  bool finished() const { return finished_; }
  /// Ends the stream with `code` (out of memory in the caller's glue).
  void FailWith(int code);
  /// What ended the stream, in the words of the program's failure line ("position code
  /// @POS:1@ stands left of its column"); empty while nothing has.
  const std::string& failure_text() const { return failure_text_; }
  /// The report of the codes the input held, as the program's --report writes it for the
  /// input `name`, once Finish has run with the settings' `report`.
  std::string ReportJson(std::string_view name) const;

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
  void Hand(std::string_view bytes);
  void KeepTail(std::string_view bytes);

  StreamSettings settings_;
  StreamSink& sink_;
  Readings readings_{settings_};
  LineContext context_;
  std::optional<SecondReading> reading_;  // a format other than the plain text, or a report
  ChunkResult result_;
  std::string formatted_;
  LineChunker chunker_;   // the input after the last cut
  bool started_ = false;  // a format's start has gone out
  bool finished_ = false;
  int status_ = 0;
  std::string failure_text_;
  std::string tail_;  // with a report, the last bytes after the Ctrl-Z that ended the input
  std::uint64_t after_ = 0;  // and how many came after it in all
  std::uint64_t fed_ = 0;    // the bytes fed
  std::string input_end_;    // the input's last bytes, when the caller showed them
  std::uint64_t input_size_ = 0;
  std::string author_;  // the SAUCE record's, for an HTML page
};

}  // namespace codewash
