#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace codewash {

/// Appends `text`, taken as UTF-8, as a JSON string: in double quotes, with `"` and `\`
/// escaped and each control byte below 0x20 as \u00XX; every other byte as it is.
void AppendJsonString(std::string_view text, std::string& out);

/// Writes one JSON object, member by member, with no blanks: the commas between members are
/// its business, so a caller only names keys and values in order.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  /// An array, its values written in order between these two.
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  /// The key of the next member; the value written next is its value.
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(std::uint64_t number);
  JsonWriter& Bool(bool value);
  /// What has been written so far.
  const std::string& text() const { return out_; }

 private:
  void BeforeValue();

  std::string out_;
  bool first_ = true;       // nothing yet in the object just begun
  bool after_key_ = false;  // a key waits for its value
};

}  // namespace codewash
