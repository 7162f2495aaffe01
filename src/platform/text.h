#pragma once

#include <algorithm>
#include <cstdint>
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
// LessNoCase for a and b known to be equal once folded in their first
// `equal` bytes (or up to the end of the shorter one).
bool LessNoCaseAfter(std::string_view a, std::string_view b, size_t equal);

// The first 16 bytes of `text` (A-Z-folded when `fold`) as two numbers,
// zeros after its end, that order as those bytes do: names whose keys
// differ are in order by their keys alone (LessNoCase order when folded,
// byte order when not).
struct NameKey {
  uint64_t high = 0, low = 0;
  NameKey(std::string_view text, bool fold);
  auto operator<=>(const NameKey&) const = default;
};

namespace text_detail {
template <bool kFold, class NameOf>
void SortNames(std::vector<uint32_t>& ids, const NameOf& name_of) {
  struct Keyed {
    NameKey key;
    uint32_t id;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(ids.size());
  for (uint32_t id : ids) keyed.push_back({NameKey(std::string_view(name_of(id)), kFold), id});
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    // name_of may return a temporary: each name lives to the end of its
    // comparison only.
    if constexpr (kFold)
      return LessNoCaseAfter(name_of(a.id), name_of(b.id), 16);
    else
      return std::string_view(name_of(a.id)) < std::string_view(name_of(b.id));
  });
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].id;
}
}  // namespace text_detail

// Sorts `ids` into the LessNoCase order of their names (`name_of(id)`,
// anything a string_view can be made from); ties keep no particular order.
// Large sets sort far faster than with LessNoCase alone, as keys are
// compared first. Holds 24 bytes per id while it sorts.
template <class NameOf>
void SortNoCase(std::vector<uint32_t>& ids, const NameOf& name_of) {
  text_detail::SortNames<true>(ids, name_of);
}

// The same in the byte order of the names.
template <class NameOf>
void SortByBytes(std::vector<uint32_t>& ids, const NameOf& name_of) {
  text_detail::SortNames<false>(ids, name_of);
}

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
