/*
 * Gives access to two stored strings by reference, and returns texts as copies with the same
 * bytes, without reading the tables passed in.
 */
#include "strings/ebcdic.h"

namespace codewash {

// Placeholders until the string kit lands.
const std::string& EbcdicTables::Identity() { return identity_; }
const std::string& EbcdicTables::Ebcdic() { return ebcdic_; }
void EbcdicTables::Build() {}
std::string Ascii2Ebcdic(EbcdicTables&, std::string_view text) { return std::string(text); }
std::string Ebcdic2Ascii(EbcdicTables&, std::string_view text) { return std::string(text); }

}  // namespace codewash
