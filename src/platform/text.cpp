/*
 * Folds, compares, splits and checks text byte by byte, without regard to locale or encoding.
 * Ordering rests on unsigned, lower-cased bytes in two forms that agree: a loop over the
 * characters, and NameKey, which packs 16 bytes into two integers so that a sort can compare
 * numbers first.
 */
#include "platform/text.h"

#include <endian.h>

#include <algorithm>
#include <cstring>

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

// The first differing folded byte decides, then the length, and last the raw bytes, so names that
// differ only in case still have a fixed order: "B" comes before "b" because 0x42 is below 0x62.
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

namespace {

// Eight bytes lower-cased at once: each byte from 'A' to 'Z' gains 0x20;
// every other byte, those from 0x80 up included, is kept.
uint64_t LowerAscii8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  const uint64_t low7 = x & ~kTops;  // no carry from one byte into the next
  // A byte's top bit is set in from_a from 'A' up and in past_z only above 'Z', so the two differ
  // just for A-Z. 'A' (0x41) gives 0x80 and 0x66, and the differing 0x80 shifted right by 2 is the
  // 0x20 that makes 'a'; '[' (0x5B) gives 0x9A and 0x80, which do not differ.
  const uint64_t from_a = low7 + kOnes * (0x80 - 'A');
  const uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);
  return x | (((from_a ^ past_z) & ~x & kTops) >> 2);
}

}  // namespace

NameKey::NameKey(std::string_view text, bool fold) {
  unsigned char bytes[16] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), sizeof bytes));
  uint64_t first, second;
  std::memcpy(&first, bytes, 8);
  std::memcpy(&second, bytes + 8, 8);
  if (fold) {
    first = LowerAscii8(first);
    second = LowerAscii8(second);
  }
  // Read as big-endian, the first byte is the most significant, so comparing the integers compares
  // the bytes in order.
  high = be64toh(first);
  low = be64toh(second);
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
    // Without the cast, a signed char from 0x80 up would be negative and count as below 32.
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
