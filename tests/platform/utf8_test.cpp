#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Utf8, SequencesCharactersAndTails) {
  struct Case {
    std::string text;
    size_t first;       // Utf8SequenceAt(text, 0)
    size_t characters;  // Utf8Characters(text)
    std::string tail2;  // the last two characters
    std::string valid;  // ValidUtf8(text)
  };
  const Case cases[] = {
      {"ab", 1, 2, "ab", "ab"},
      {"\xC3\xA9t\xC3\xA9", 2, 3, "t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 3, 2, "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"x\xF0\x9F\x98\x80", 1, 2, "x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80"},
      // Latin-1 bytes: each is a character of its own, shown as U+FFFD.
      {"caf\xE9s", 1, 5, "\xE9s", "caf\xEF\xBF\xBDs"},
      {"\xE9", 0, 1, "\xE9", "\xEF\xBF\xBD"},
      // A cut sequence: both bytes are characters.
      {"\xE6\x97", 0, 2, "\xE6\x97", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Overlong "/", a surrogate, past U+10FFFF, a stray continuation byte.
      {"\xC0\xAF", 0, 2, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", 0, 3, "\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF4\x90\x80\x80", 0, 4, "\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\x80z", 0, 2, "\x80z", "\xEF\xBF\xBDz"},
      // A non-character XML cannot hold.
      {"\xEF\xBF\xBF", 3, 1, "\xEF\xBF\xBF", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SequenceAt(c.text, 0), c.first) << c.text;
    EXPECT_EQ(Utf8Characters(c.text), c.characters) << c.text;
    EXPECT_EQ(c.text.substr(Utf8TailStart(c.text, 2)), c.tail2) << c.text;
    EXPECT_EQ(ValidUtf8(c.text), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace tabulon
