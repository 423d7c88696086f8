#include "strings/text.h"

namespace codewash {

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void MakeUpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void MakeLowerCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  MakeUpperCase(result);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  MakeLowerCase(result);
  return result;
}

// Placeholders until the string kit lands.
std::string ReplaceAll(std::string_view text, std::string_view, std::string_view) {
  return std::string(text);
}
std::string DetabLf(std::string_view text, int) { return std::string(text); }
std::string DetabCr(std::string_view text, int) { return std::string(text); }
std::string Translate(std::string_view text, std::string_view, std::string_view) {
  return std::string(text);
}

}  // namespace codewash
