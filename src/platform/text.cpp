#include "platform/text.h"

#include <algorithm>

namespace tabulon {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAsciiChar(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  return true;
}

bool LessNoCase(std::string_view a, std::string_view b) { return LessNoCaseAfter(a, b, 0); }

bool LessNoCaseAfter(std::string_view a, std::string_view b, size_t equal) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = equal; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(LowerAsciiChar(a[i]));
    unsigned char y = static_cast<unsigned char>(LowerAsciiChar(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

NameKey::NameKey(std::string_view text, bool fold) {
  for (size_t i = 0; i < 16; ++i) {
    const char c = i < text.size() ? (fold ? LowerAsciiChar(text[i]) : text[i]) : 0;
    const uint64_t byte = static_cast<unsigned char>(c);
    (i < 8 ? high : low) |= byte << (8 * (7 - i % 8));
  }
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) words.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

std::string WithTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return true;
  }
  return false;
}

std::string ShowControlCharacters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = '?';
  }
  return out;
}

}  // namespace tabulon
