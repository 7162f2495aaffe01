#include "report/renderings.h"

#include <algorithm>
#include <array>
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

void NextIndexText(std::string* text) {
  for (size_t i = text->size(); i-- > 1;) {
    char& digit = (*text)[i];
    if (digit != '9') {
      ++digit;
      return;
    }
    digit = '0';
  }
  text->insert(1, 1, '1');
}

const std::string& Date_Text(const DateValue& date) {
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
constexpr const char* HtmlReference(char c) {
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

// Whether HtmlReference(c) is null, for each byte c.
constexpr std::array<bool, 256> kStandsForItself = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = !HtmlReference(static_cast<char>(c));
  return plain;
}();

// Writes the character reference that stands for `c` at `at`; returns the
// end. Out of line: names seldom hold such a byte.
[[gnu::noinline]] char* PutHtmlReference(char c, char* at) {
  return PutText(HtmlReference(c), at);
}

// Writes `c` at `at` as HTML text; returns the end.
char* PutHtmlEscapedByte(char c, char* at) {
  if (!kStandsForItself[static_cast<unsigned char>(c)]) [[unlikely]]
    return PutHtmlReference(c, at);
  *at = c;
  return at + 1;
}

// Whether any of the bytes of `word` (8 or 4 of them) may be one that
// HtmlReference replaces; never false when one is. A byte is one of "<"
// and ">" when it is ">" with the bit that tells them apart set, and one of
// '"' and "&" when it is "&" with theirs set.
template <typename Word>
bool MayHoldReference(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101),
                 kHighs = static_cast<Word>(0x8080808080808080);
  static_assert(('<' | 0x02) == '>' && ('"' | 0x04) == '&');
  const auto holds = [](Word w, unsigned char c) {
    const Word x = w ^ static_cast<Word>(kOnes * c);
    return static_cast<Word>((x - kOnes) & ~x & kHighs);
  };
  return (holds(word | static_cast<Word>(kOnes * 0x02), '>') |
          holds(word | static_cast<Word>(kOnes * 0x04), '&')) != 0;
}

// Copies the sizeof(Word) bytes at `p` to `*at` as HTML text, a whole word
// at a time when none needs a reference.
template <typename Word>
void PutHtmlEscapedWord(const char* p, char** at) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  if (!MayHoldReference(word)) {
    std::memcpy(*at, &word, sizeof word);
    *at += sizeof word;
    return;
  }
  for (size_t i = 0; i < sizeof word; ++i) *at = PutHtmlEscapedByte(p[i], *at);
}

}  // namespace

char* PutHtmlEscaped(std::string_view text, char* at) {
  // Names seldom hold a character to replace: eight bytes are looked at at
  // once, then four, and copied out as they are when none is one.
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; end - p >= 8; p += 8) PutHtmlEscapedWord<uint64_t>(p, &at);
  if (end - p >= 4) {
    PutHtmlEscapedWord<uint32_t>(p, &at);
    p += 4;
  }
  for (; p < end; ++p) at = PutHtmlEscapedByte(*p, at);
  return at;
}

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  const size_t before = out->size();
  out->resize(before + kHtmlEscapedMost * text.size());
  char* const end = PutHtmlEscaped(text, out->data() + before);
  out->resize(static_cast<size_t>(end - out->data()));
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
constexpr bool SafeInPath(unsigned char c, bool bar) {
  if (IsAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9')) return true;
  return c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || (bar && c == '|');
}

// SafeInPath(c, false) and SafeInPath(c, true), for each byte c.
constexpr std::array<std::array<bool, 256>, 2> kSafeInPath = [] {
  std::array<std::array<bool, 256>, 2> safe{};
  for (int c = 0; c < 256; ++c)
    for (int bar = 0; bar < 2; ++bar) safe[bar][c] = SafeInPath(static_cast<unsigned char>(c), bar);
  return safe;
}();

// Appends `text` to *out with every byte that SafeInPath refuses as "%XX",
// written in place after room is made for the most it can take.
void AppendPercentEncoded(std::string_view text, bool bar, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::array<bool, 256>& safe = kSafeInPath[bar];
  const size_t before = out->size();
  out->resize(before + 3 * text.size());
  char* at = out->data() + before;
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (safe[c]) {
      *at++ = byte;
      continue;
    }
    at[0] = '%';
    at[1] = kHex[c >> 4];
    at[2] = kHex[c & 15];
    at += 3;
  }
  out->resize(static_cast<size_t>(at - out->data()));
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
