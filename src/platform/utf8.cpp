/*
 * Measures and repairs UTF-8 text that may hold arbitrary bytes. Utf8SequenceAt judges one
 * position, and the other functions walk the text with it, moving on by a whole sequence or, where
 * it returns 0, by a single byte, so each walk ends on any input.
 */
#include "platform/utf8.h"

namespace tabulon {

size_t Utf8SequenceAt(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // Subtracting cannot wrap, as pos lies inside the text; it also keeps the reads below within
  // bounds.
  if (text.size() - pos < length) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  return length;
}

size_t Utf8Characters(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    const size_t n = Utf8SequenceAt(text, pos);
    pos += n ? n : 1;
  }
  return count;
}

// Counts first, then skips from the front: "a\xC3\xA9z" has 3 characters, so a count of 1 skips
// two and returns offset 3.
size_t Utf8TailStart(std::string_view text, size_t count) {
  const size_t total = Utf8Characters(text);
  if (total <= count) return 0;
  size_t pos = 0;
  for (size_t skip = total - count; skip > 0; --skip) {
    const size_t n = Utf8SequenceAt(text, pos);
    pos += n ? n : 1;
  }
  return pos;
}

std::string ValidUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t n = Utf8SequenceAt(text, pos);
    const std::string_view seq = text.substr(pos, n);
    if (n == 0 || seq == "\xEF\xBF\xBE" || seq == "\xEF\xBF\xBF") {
      out.append(kReplacement);
      // A stray byte becomes three bytes, so the output can outgrow the reserved size; U+FFFE is
      // replaced as one three-byte unit.
      pos += n ? n : 1;
    } else {
      out.append(seq);
      pos += n;
    }
  }
  return out;
}

}  // namespace tabulon
