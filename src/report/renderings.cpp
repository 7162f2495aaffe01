#include "report/renderings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace tabulon {

std::string Index_Text(long row_index) {
  char text[24] = {' '};
  const char* end = std::to_chars(text + 1, text + sizeof text, row_index).ptr;
  return std::string(text, static_cast<size_t>(end - text));
}

std::string Date_Text(const DateValue& date) {
  thread_local DateValue last;
  thread_local std::string last_text;
  thread_local bool have = false;
  if (!have || !(date == last)) {
    last = date;
    last_text = ShortDateText(date);
    have = true;
  }
  return last_text;
}

namespace {

// The character reference that stands for `c` in HTML text, or null when
// `c` stands for itself.
const char* HtmlReference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

// Whether any of the 8 bytes of `word` may be one that HtmlReference
// replaces; never false when one is.
bool MayHoldReference(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const auto holds = [word](unsigned char c) {
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kHighs;
  };
  return (holds('&') | holds('<') | holds('>') | holds('"')) != 0;
}

}  // namespace

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  // Names seldom hold a character to replace: eight bytes are looked at at
  // once, and copied out in one piece with the rest of their run.
  const char* p = text.data();
  const size_t n = text.size();
  size_t done = 0;
  for (size_t i = 0; i < n;) {
    // A last word shorter than eight is padded with zeros, which stand for
    // themselves.
    uint64_t word = 0;
    std::memcpy(&word, p + i, std::min<size_t>(8, n - i));
    if (!MayHoldReference(word)) {
      i += 8;
      continue;
    }
    if (const char* ref = HtmlReference(p[i])) {
      out->append(p + done, i - done);
      out->append(ref);
      done = i + 1;
    }
    ++i;
  }
  out->append(p + done, n - done);
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(text, &out);
  return out;
}

namespace {

// Bytes that stand for themselves in a link's path: the unreserved ones and
// "/"; with `bar`, also the "|" of a drive ("/c|/docs/").
bool SafeInPath(unsigned char c, bool bar) {
  if (IsAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9')) return true;
  return c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || (bar && c == '|');
}

// Appends `text` to *out with every byte that SafeInPath refuses as "%XX";
// the bytes between them go in one piece.
void AppendPercentEncoded(std::string_view text, bool bar, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (SafeInPath(c, bar)) continue;
    out->append(text.data() + done, i - done);
    const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    out->append(encoded, 3);
    done = i + 1;
  }
  out->append(text.data() + done, text.size() - done);
}

}  // namespace

void AppendLinkEscaped(std::string_view target, std::string* out) {
  AppendPercentEncoded(target, false, out);
}

std::string LinkEscape(const std::string& target) {
  std::string out;
  AppendLinkEscaped(target, &out);
  return out;
}

std::string NetLinkEscape(const std::string& net_path) {
  std::string out;
  AppendPercentEncoded(net_path, true, &out);
  return out;
}

}  // namespace tabulon
