#pragma once

#include <string_view>

namespace tabulon {

// True when `text` matches the DOS wildcard `pattern`: "*" any run of
// characters, any other pattern character one text character for which
// `same(pattern_char, text_char)` holds. Greedy, with backtracking to the
// last "*".
template <typename Same>
bool WildcardMatchWith(std::string_view pattern, std::string_view text, Same same) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < text.size()) {
    if (p < pattern.size() && pattern[p] != '*' && same(pattern[p], text[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// True when `name` matches the DOS wildcard `pattern` ("*" any run, "?" one
// character) without regard to the case of A-Z. "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace tabulon
