#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Upper-cases the 26 letters a-z; every other byte is kept.
std::string UpperAscii(std::string_view text);
// Lower-cases the 26 letters A-Z; every other byte is kept.
std::string LowerAscii(std::string_view text);
// `text` with every blank (" ") removed.
std::string WithoutBlanks(std::string_view text);
// True when `text` holds a control character (below 32, or 127).
bool HasControlCharacter(std::string_view text);
// `text` with every control character shown as "?".
std::string ShowControlCharacters(std::string_view text);
// True when a and b are equal once A-Z and a-z are folded together.
bool EqualNoCase(std::string_view a, std::string_view b);
// Orders a before b by their A-Z-folded bytes, then by their bytes.
bool LessNoCase(std::string_view a, std::string_view b);

// True when `name` already is a valid 8.3 name: 1 to 8 base characters,
// optionally one dot and 1 to 3 extension characters, all of them allowed in
// short names.
bool IsPlainShortName(std::string_view name);

// The short names of all entries of one directory, in the order of `names`.
// The result depends on the set of names alone, so every caller that looks at
// the same directory gets the same names. Short names are in capitals and
// unique within the directory without regard to case. "." and ".." keep their
// names.
std::vector<std::string> ShortNames(const std::vector<std::string>& names);

// The short name of names[which] alone, the same as ShortNames(names)[which],
// worked out from the few entries that compete with it.
std::string ShortNameOf(const std::vector<std::string>& names, size_t which);

// The index in `names` of the entry whose short name is `short_name`
// (without regard to the case of A-Z), or (size_t)-1. Only numbered short
// names ("BASE~N.EXT") are looked for: a plain 8.3 short name is its entry's
// own long name, which callers match first.
size_t FindShortName(const std::vector<std::string>& names, std::string_view short_name);

// Splits a short name into its base and extension ("README.TXT" -> README,
// TXT; "BASHRC~1" -> BASHRC~1, "").
void SplitShortName(std::string_view short_name, std::string* base, std::string* ext);

}  // namespace tabulon
