#pragma once

#include <algorithm>
#include <cstddef>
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
  // name_of may return a temporary: each name lives only as long as the
  // expression that asked for it.
  auto key_at = [&](uint32_t id, size_t offset) {
    auto&& held = name_of(id);
    const std::string_view name(held);
    return NameKey(name.substr(std::min(offset, name.size())), kFold);
  };
  auto size_of = [&](uint32_t id) { return std::string_view(name_of(id)).size(); };
  std::vector<Keyed> keyed;
  keyed.reserve(ids.size());
  for (uint32_t id : ids) keyed.push_back({key_at(id, 0), id});
  auto by_key = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
  std::sort(keyed.begin(), keyed.end(), by_key);

  // Names whose keys are equal are sorted by the key of their next 16
  // bytes, and so on, instead of being compared whole: large directories
  // often hold thousands of names with a long common start. Names that are
  // equal up to their ends (A-Z-folded) are ordered by their bytes.
  struct Run {
    size_t begin, end, offset;
  };
  std::vector<Run> runs;
  auto push_runs = [&](size_t begin, size_t end, size_t offset) {
    for (size_t b = begin; b < end;) {
      size_t e = b + 1;
      while (e < end && keyed[e].key == keyed[b].key) ++e;
      if (e - b > 1) runs.push_back({b, e, offset});
      b = e;
    }
  };
  push_runs(0, keyed.size(), 0);
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    const size_t next = run.offset + 16;
    bool longer = false;
    for (size_t i = run.begin; i < run.end && !longer; ++i) longer = size_of(keyed[i].id) > next;
    if (!longer) {
      if constexpr (kFold)
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(run.begin),
                  keyed.begin() + static_cast<std::ptrdiff_t>(run.end),
                  [&](const Keyed& a, const Keyed& b) {
                    return std::string_view(name_of(a.id)) < std::string_view(name_of(b.id));
                  });
      continue;
    }
    for (size_t i = run.begin; i < run.end; ++i) keyed[i].key = key_at(keyed[i].id, next);
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(run.begin),
              keyed.begin() + static_cast<std::ptrdiff_t>(run.end), by_key);
    push_runs(run.begin, run.end, next);
  }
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
