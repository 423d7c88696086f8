// The C entry points: arguments checked, settings copied, and every failure a status. Each
// is noexcept, so nothing thrown inside can cross into a C caller.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "api/stripper.h"
#include "codes/screen_font.h"
#include "codewash.h"
#include "strings/png_image.h"
#include "strings/psf_font.h"

using codewash::Cp437Font;
using codewash::MacroMode;
using codewash::OutputFormat;
using codewash::PsfFile;
using codewash::PsfFont;
using codewash::ReadPsfFile;
using codewash::StreamSettings;
using codewash::Stripper;

namespace {

// What a codewash_stripper points at. The public type stays incomplete, so that nothing of
// the stream's insides becomes part of the library's ABI.
// One of its two sinks is set.
struct Handle final : codewash::StreamSink {
  Handle(StreamSettings settings, codewash_sink sink, codewash_checked_sink checked, void* data)
      : sink_(sink), checked_(checked), data_(data), stripper(std::move(settings), *this) {}
  bool Take(std::string_view bytes) override {
    if (checked_ != nullptr) return checked_(data_, bytes.data(), bytes.size()) == 0;
    sink_(data_, bytes.data(), bytes.size());
    return true;
  }

  codewash_sink sink_;
  codewash_checked_sink checked_;
  void* data_;
  Stripper stripper;
};
static_assert(Stripper::kSinkFailed == CODEWASH_SINK_FAILED);

Handle* HandleOf(codewash_stripper* stripper) { return reinterpret_cast<Handle*>(stripper); }
const Handle* HandleOf(const codewash_stripper* stripper) {
  return reinterpret_cast<const Handle*>(stripper);
}

constexpr unsigned kAllFlags = CODEWASH_RBLANK | CODEWASH_UPCASE | CODEWASH_LOCASE |
                               CODEWASH_ALL_CODES | CODEWASH_LF_ENDS_LINE | CODEWASH_ICE;

// The number a C caller stored in an enum, read without assuming it is one of its values.
template <typename Enum>
int Number(const Enum& value) {
  int number;
  static_assert(sizeof number == sizeof value);
  std::memcpy(&number, &value, sizeof number);
  return number;
}

// True when `text` reads as `shape`, where each '9' stands for a digit.
bool Shaped(const char* text, std::string_view shape) {
  if (std::strlen(text) != shape.size()) return false;
  for (std::size_t k = 0; k < shape.size(); ++k) {
    const bool digit = text[k] >= '0' && text[k] <= '9';
    if (shape[k] == '9' ? !digit : text[k] != shape[k]) return false;
  }
  return true;
}

// The two digits of `text` from `at` as a number.
int TwoDigits(const char* text, std::size_t at) {
  return (text[at] - '0') * 10 + text[at + 1] - '0';
}

// True for a day of the Gregorian calendar, "MM-DD-YYYY".
bool IsDate(const char* text) {
  if (!Shaped(text, "99-99-9999")) return false;
  const int month = TwoDigits(text, 0), day = TwoDigits(text, 3);
  const int year = TwoDigits(text, 6) * 100 + TwoDigits(text, 8);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// True for a time of day, "HH:MM:SS".
bool IsTime(const char* text) {
  return Shaped(text, "99:99:99") && TwoDigits(text, 0) < 24 && TwoDigits(text, 3) < 60 &&
         TwoDigits(text, 6) < 60;
}

// The struct of the first header, through its last field: no caller passes less.
constexpr std::size_t kFirstOptionsSize = offsetof(codewash_options, title) + sizeof(const char*);

// The caller's options as settings; false for options the library cannot take. A caller
// built against an older header passes a smaller struct: the fields it lacks stay unset. One
// built against a newer header may pass more, as long as what this library does not know is
// left zero.
bool ReadOptions(const codewash_options* given, StreamSettings* settings) {
  codewash_options options{};
  if (given != nullptr) {
    if (given->size < kFirstOptionsSize) return false;
    const unsigned char* extra = reinterpret_cast<const unsigned char*>(given) + sizeof options;
    for (std::size_t k = sizeof options; k < given->size; ++k) {
      if (extra[k - sizeof options] != 0) return false;
    }
    std::memcpy(&options, given, std::min(given->size, sizeof options));
  }
  if ((options.flags & ~kAllFlags) != 0) return false;
  // A C caller may put any number in an enum: it is read as the number it is.
  const int format = Number(options.format);
  if (format < CODEWASH_FORMAT_TEXT || format > CODEWASH_FORMAT_PNG) return false;
  const int macros = Number(options.macros);
  if (macros < CODEWASH_MACROS_SAMPLE || macros > CODEWASH_MACROS_MAP) return false;
  if (format == CODEWASH_FORMAT_PNG) {
    // A picture needs a font, and a build that writes PNG.
    if (options.font == nullptr || !codewash::CanWritePng()) return false;
    const std::optional<PsfFile> file =
        ReadPsfFile({static_cast<const char*>(options.font), options.font_size});
    std::optional<PsfFont> font = file ? Cp437Font(*file) : std::nullopt;
    if (!font) return false;
    settings->font = std::make_shared<const PsfFont>(std::move(*font));
  }
  if (options.date != nullptr && !IsDate(options.date)) return false;
  if (options.time != nullptr && !IsTime(options.time)) return false;
  settings->strip.rblank = (options.flags & CODEWASH_RBLANK) != 0;
  settings->strip.upcase = (options.flags & CODEWASH_UPCASE) != 0;
  settings->strip.locase = (options.flags & CODEWASH_LOCASE) != 0;
  settings->all_codes = (options.flags & CODEWASH_ALL_CODES) != 0;
  settings->lf_ends_line = (options.flags & CODEWASH_LF_ENDS_LINE) != 0;
  settings->ice = (options.flags & CODEWASH_ICE) != 0;
  static_assert(CODEWASH_FORMAT_TEXT == static_cast<int>(OutputFormat::kText) &&
                CODEWASH_FORMAT_UTF8 == static_cast<int>(OutputFormat::kUtf8) &&
                CODEWASH_FORMAT_ANSI == static_cast<int>(OutputFormat::kAnsi) &&
                CODEWASH_FORMAT_HTML == static_cast<int>(OutputFormat::kHtml) &&
                CODEWASH_FORMAT_HTML_FRAGMENT == static_cast<int>(OutputFormat::kHtmlFragment) &&
                CODEWASH_FORMAT_PIPE == static_cast<int>(OutputFormat::kPipe) &&
                CODEWASH_FORMAT_CTRL_A == static_cast<int>(OutputFormat::kCtrlA) &&
                CODEWASH_FORMAT_PCBOARD == static_cast<int>(OutputFormat::kPcboard) &&
                CODEWASH_FORMAT_PNG == static_cast<int>(OutputFormat::kPng));
  settings->format = static_cast<OutputFormat>(format);
  static_assert(CODEWASH_MACROS_SAMPLE == static_cast<int>(MacroMode::kSample) &&
                CODEWASH_MACROS_KEEP == static_cast<int>(MacroMode::kKeep) &&
                CODEWASH_MACROS_MAP == static_cast<int>(MacroMode::kMap));
  settings->macros = static_cast<MacroMode>(macros);
  if (options.date != nullptr) settings->date = options.date;
  if (options.time != nullptr) settings->time = options.time;
  if (options.environment != nullptr) {
    for (const char* const* entry = options.environment; *entry != nullptr; ++entry) {
      settings->environment.emplace_back(*entry);
    }
  }
  if (options.title != nullptr) settings->title = options.title;
  if (options.columns > codewash::kMostColumns || options.columns < CODEWASH_COLUMNS_NONE)
    return false;
  settings->columns = options.columns == 0                       ? codewash::kFormatColumns
                      : options.columns == CODEWASH_COLUMNS_NONE ? 0
                                                                 : options.columns;
  return true;
}

codewash_status Status(int code) { return static_cast<codewash_status>(code); }

// The one-shot call's sink: what fits goes into the caller's buffer, the rest is counted.
struct BufferSink final : codewash::StreamSink {
  bool Take(std::string_view bytes) override {
    if (size < capacity) {
      const std::size_t room = capacity - size;
      std::memcpy(out + size, bytes.data(), bytes.size() < room ? bytes.size() : room);
    }
    size += bytes.size();
    return true;
  }
  char* out;
  std::size_t capacity;
  std::size_t size = 0;
};

// Output that goes nowhere, for a report.
struct NoSink final : codewash::StreamSink {
  bool Take(std::string_view) override { return true; }
};

codewash_status NewStripper(const codewash_options* options, codewash_sink sink,
                            codewash_checked_sink checked, void* sink_data,
                            codewash_stripper** stripper) noexcept {
  if (stripper == nullptr) return CODEWASH_BAD_ARGUMENT;
  *stripper = nullptr;
  if (sink == nullptr && checked == nullptr) return CODEWASH_BAD_ARGUMENT;
  try {
    StreamSettings settings;
    if (!ReadOptions(options, &settings)) return CODEWASH_BAD_ARGUMENT;
    *stripper = reinterpret_cast<codewash_stripper*>(
        new Handle(std::move(settings), sink, checked, sink_data));
    return CODEWASH_OK;
  } catch (const std::bad_alloc&) {
    return CODEWASH_OUT_OF_MEMORY;
  }
}

}  // namespace

extern "C" {

codewash_status codewash_new(const codewash_options* options, codewash_sink sink, void* sink_data,
                             codewash_stripper** stripper) noexcept {
  return NewStripper(options, sink, nullptr, sink_data, stripper);
}

codewash_status codewash_new_checked(const codewash_options* options, codewash_checked_sink sink,
                                     void* sink_data, codewash_stripper** stripper) noexcept {
  return NewStripper(options, nullptr, sink, sink_data, stripper);
}

codewash_status codewash_feed(codewash_stripper* stripper, const void* bytes,
                              size_t size) noexcept {
  if (stripper == nullptr || (bytes == nullptr && size != 0)) return CODEWASH_BAD_ARGUMENT;
  Stripper& stream = HandleOf(stripper)->stripper;
  if (stream.finished()) return CODEWASH_BAD_ARGUMENT;
  try {
    return Status(stream.Feed({static_cast<const char*>(bytes), size}));
  } catch (const std::bad_alloc&) {
    stream.FailWith(CODEWASH_OUT_OF_MEMORY);
    return CODEWASH_OUT_OF_MEMORY;
  }
}

codewash_status codewash_input_end(codewash_stripper* stripper, const void* bytes, size_t size,
                                   unsigned long long input_size) noexcept {
  if (stripper == nullptr || (bytes == nullptr && size != 0)) return CODEWASH_BAD_ARGUMENT;
  Stripper& stream = HandleOf(stripper)->stripper;
  try {
    return stream.SeeInputEnd({static_cast<const char*>(bytes), size}, input_size)
               ? CODEWASH_OK
               : CODEWASH_BAD_ARGUMENT;
  } catch (const std::bad_alloc&) {
    return CODEWASH_OUT_OF_MEMORY;
  }
}

codewash_status codewash_finish(codewash_stripper* stripper) noexcept {
  if (stripper == nullptr) return CODEWASH_BAD_ARGUMENT;
  Stripper& stream = HandleOf(stripper)->stripper;
  if (stream.finished()) return CODEWASH_BAD_ARGUMENT;
  try {
    return Status(stream.Finish());
  } catch (const std::bad_alloc&) {
    stream.FailWith(CODEWASH_OUT_OF_MEMORY);
    return CODEWASH_OUT_OF_MEMORY;
  }
}

void codewash_free(codewash_stripper* stripper) noexcept { delete HandleOf(stripper); }

const char* codewash_error_text(const codewash_stripper* stripper) noexcept {
  return stripper == nullptr ? "" : HandleOf(stripper)->stripper.failure_text().c_str();
}

namespace {

// The one-shot calls' buffers: a size to fill in, and a pointer wherever a size says bytes.
bool BuffersUsable(const void* in, size_t in_size, const char* out, size_t capacity,
                   size_t* out_size) {
  if (out_size == nullptr) return false;
  *out_size = 0;
  return (in != nullptr || in_size == 0) && (out != nullptr || capacity == 0);
}

}  // namespace

codewash_status codewash_strip(const codewash_options* options, const void* in, size_t in_size,
                               char* out, size_t capacity, size_t* out_size) noexcept {
  if (!BuffersUsable(in, in_size, out, capacity, out_size)) return CODEWASH_BAD_ARGUMENT;
  try {
    StreamSettings settings;
    if (!ReadOptions(options, &settings)) return CODEWASH_BAD_ARGUMENT;
    BufferSink sink;
    sink.out = out;
    sink.capacity = capacity;
    Stripper stripper(std::move(settings), sink);
    stripper.SeeInputEnd({static_cast<const char*>(in), in_size}, in_size);
    int status = stripper.Feed({static_cast<const char*>(in), in_size});
    if (status == 0) status = stripper.Finish();
    *out_size = sink.size;
    return sink.size > capacity ? CODEWASH_BUFFER_TOO_SMALL : Status(status);
  } catch (const std::bad_alloc&) {
    return CODEWASH_OUT_OF_MEMORY;
  }
}

codewash_status codewash_report(const codewash_options* options, const char* name, const void* in,
                                size_t in_size, char* out, size_t capacity,
                                size_t* out_size) noexcept {
  if (!BuffersUsable(in, in_size, out, capacity, out_size)) return CODEWASH_BAD_ARGUMENT;
  try {
    StreamSettings settings;
    if (!ReadOptions(options, &settings)) return CODEWASH_BAD_ARGUMENT;
    // The program's report reads the plain text, whatever it is written as.
    settings.format = OutputFormat::kText;
    settings.report = true;
    NoSink nowhere;
    Stripper stripper(std::move(settings), nowhere);
    stripper.SeeInputEnd({static_cast<const char*>(in), in_size}, in_size);
    int status = stripper.Feed({static_cast<const char*>(in), in_size});
    if (status == 0) status = stripper.Finish();
    if (status != 0) return Status(status);
    const std::string json = stripper.ReportJson(name != nullptr ? name : "");
    if (capacity != 0) std::memcpy(out, json.data(), std::min(json.size(), capacity));
    *out_size = json.size();
    return json.size() > capacity ? CODEWASH_BUFFER_TOO_SMALL : CODEWASH_OK;
  } catch (const std::bad_alloc&) {
    return CODEWASH_OUT_OF_MEMORY;
  }
}

codewash_flag codewash_known_flags(void) noexcept { return static_cast<codewash_flag>(kAllFlags); }

const char* codewash_status_text(codewash_status status) noexcept {
  switch (Number(status)) {
    case CODEWASH_OK:
      return "no failure";
    case CODEWASH_INVALID_CODE:
      return "a line's @DELAY: or @POS: code cannot be done";
    case CODEWASH_OUT_OF_MEMORY:
      return "out of memory";
    case CODEWASH_BAD_ARGUMENT:
      return "bad argument";
    case CODEWASH_BUFFER_TOO_SMALL:
      return "the output buffer is too small";
    case CODEWASH_SINK_FAILED:
      return "the sink could not take the output";
  }
  return "unknown status";
}

const char* codewash_version(void) noexcept { return CODEWASH_VERSION_STRING; }

}  // extern "C"
