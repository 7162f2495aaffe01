#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Small byte-string helpers shared by every layer. They treat text as bytes:
// only the 26 ASCII letters fold, so names in any encoding (or none) pass
// through unchanged.

// `c` lower-cased when it is one of A-Z; every other byte is kept.
constexpr char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// `c` upper-cased when it is one of a-z; every other byte is kept.
constexpr char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// True for A-Z and a-z.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Upper-cases the 26 letters a-z; every other byte is kept.
std::string UpperAscii(std::string_view text);
// Lower-cases the 26 letters A-Z; every other byte is kept.
std::string LowerAscii(std::string_view text);
// True when a and b are equal once A-Z and a-z are folded together.
bool EqualNoCase(std::string_view a, std::string_view b);
// Orders a before b by their A-Z-folded bytes, then by their bytes.
bool LessNoCase(std::string_view a, std::string_view b);

// `text` with every blank (" ") removed.
std::string WithoutBlanks(std::string_view text);
// The words of `text` split at blanks; runs of blanks and blanks at either
// end make no empty words.
std::vector<std::string> SplitWords(std::string_view text);

// `path` with a backslash at its end: unchanged when it ends in one, else
// with one added ("c:\docs" gives "c:\docs\", "" gives "\").
std::string WithTrailingBackslash(std::string_view path);

// True when `text` holds a control character (below 32, or 127).
bool HasControlCharacter(std::string_view text);
// `text` with every control character shown as "?", so that a name never
// breaks a line or a column where it is shown.
std::string ShowControlCharacters(std::string_view text);

}  // namespace tabulon
