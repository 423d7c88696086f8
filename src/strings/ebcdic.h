#pragma once

#include <string>
#include <string_view>

namespace codewash {

/// The identity and EBCDIC tables of 128 characters, built on first use of either and kept
/// for the run.
class EbcdicTables {
 public:
  const std::string& Identity();
  const std::string& Ebcdic();

 private:
  void Build();
  std::string identity_;
  std::string ebcdic_;
};

/// ASCII 0-127 to EBCDIC; bytes 128-255 unchanged.
std::string Ascii2Ebcdic(EbcdicTables& tables, std::string_view text);
/// EBCDIC table entries back to ASCII; other bytes unchanged.
std::string Ebcdic2Ascii(EbcdicTables& tables, std::string_view text);

}  // namespace codewash
