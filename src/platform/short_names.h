#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_table.h"
#include "platform/text.h"

namespace tabulon {

// One short name as a value: at most 15 bytes ("~4294967295.EXT"), no
// allocation.
struct ShortName {
  char text[15];
  uint8_t size = 0;
  std::string_view view() const { return std::string_view(text, size); }
  void Assign(std::string_view s) {
    size = static_cast<uint8_t>(s.size() < sizeof text ? s.size() : sizeof text);
    for (size_t i = 0; i < size; ++i) text[i] = s[i];
  }
};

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

// The same for a directory's name table, into out[i] for each entry i of
// `names` (`out` holds names.size() values).
void ShortNames(const NameTable& names, ShortName* out);

// Short names for the entries of a directory too large to hold in memory,
// the same as ShortNames gives, in passes: every entry is told (Tell), in
// any order, and so is each plain 8.3 name that has a case twin (TellTwin);
// then each is named (Next) in the order of its OrderKey, and among equal
// keys in the byte order of the long names; last the entries that Next
// leaves are named (NextLeft) in the byte order of their long names. Keeps
// the plain names that hold a "~" or have a twin, and a number for each
// numbering group that runs past ~9: not the names, nor a number for each
// of the others.
class ShortNameStream {
 public:
  ShortNameStream();
  ~ShortNameStream();
  ShortNameStream(const ShortNameStream&) = delete;
  ShortNameStream& operator=(const ShortNameStream&) = delete;

  // The key that orders the entries for Next: the entries whose numbered
  // names compete for the numbers 1 to 9 share one.
  static ShortName OrderKey(std::string_view name);

  // Tells one entry of the directory, before any is named.
  void Tell(std::string_view name);
  // Tells that the plain 8.3 name `name` has a case twin: another plain
  // name of the directory equal to it without regard to case. Once for
  // each set of twins at least (any of its spellings), before any entry is
  // named.
  void TellTwin(std::string_view name);
  // Names entry `name`, whose OrderKey is `key`, into *out: each entry
  // once, in the order above. False, with *out untouched, for an entry
  // whose numbers 1 to 9 are all taken: NextLeft names it.
  bool Next(std::string_view name, const ShortName& key, ShortName* out);
  // The short name of an entry that Next left, by its OrderKey: each once,
  // in the byte order of the long names, after Next has seen every entry.
  ShortName NextLeft(const ShortName& key);

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

// Gives the entries `part` of `names` (indexes, each at most once) their
// short names, into out[k] for the entry part[k] (`out` holds part.size()
// values), as if the directory held those entries alone.
void AssignShortNames(const NameTable& names, const std::vector<uint32_t>& part, ShortName* out);
void AssignShortNames(const std::vector<std::string>& names, const std::vector<uint32_t>& part,
                      ShortName* out);

// The searches below work out short names from part of a directory: the
// entries that compete with the ones asked for (short_name_search.cpp).

// The short name of names[which] alone, the same as ShortNames(names)[which],
// worked out from the few entries that compete with it.
std::string ShortNameOf(const std::vector<std::string>& names, size_t which);
std::string ShortNameOf(const NameTable& names, size_t which);

// The short names of the entries `wanted` of `names`, the same as those the
// whole directory gives them, into out[i] for each i in `wanted` (other
// values of `out`, which holds names.size() of them, may be set too). Costs
// one pass over the names, and the numbering of the entries that compete
// with the wanted ones, a pass more for each wanted name whose number runs
// past 9, 99, ...
void ShortNamesFor(const NameTable& names, const std::vector<uint32_t>& wanted, ShortName* out);

// The same, into out[k] for the entry wanted[k] (`out` holds wanted.size()
// values): memory for the wanted entries and their competitors only.
void WantedShortNames(const NameTable& names, const std::vector<uint32_t>& wanted,
                      ShortName* out);

// The first character of the numbered short names `name` can be given with
// up to six digits (with more, the base is cut to nothing): its first
// character that is neither a blank nor a dot, as short names write it ("_"
// for a name of blanks and dots alone).
char ShortNameInitial(std::string_view name);

// False only when no numbered short name ("BASE~N.EXT", any N) that `name`
// could be given matches the DOS wildcard `pattern` ("*" any run, "?" one
// character, A-Z without regard to case). An entry whose long name does not
// match and for which this is false has no matching short name either,
// since its plain short name is its long name in capitals.
bool NumberedNameCanMatch(std::string_view name, std::string_view pattern);

// The index in `names` of the entry whose short name is `short_name`
// (without regard to the case of A-Z), or (size_t)-1. Only numbered short
// names ("BASE~N.EXT") are looked for: a plain 8.3 short name is its entry's
// own long name, which callers match first.
size_t FindShortName(const std::vector<std::string>& names, std::string_view short_name);
size_t FindShortName(const NameTable& names, std::string_view short_name);

// One search for the entry whose numbered short name is given: which
// entries of a directory take part in it. FindShortName over those entries
// alone finds the same entry as over the whole directory, so a directory
// can be searched while it is read, keeping only them.
class ShortNameSearch {
 public:
  explicit ShortNameSearch(std::string_view short_name);
  // False when the name is no numbered short name ("BASE~N.EXT"): then no
  // entry has it as its numbered short name.
  bool possible() const { return possible_; }
  // True when entry `name` can have that short name or decide its number.
  bool Needs(std::string_view name) const;
  // True when `short_name` (capitals, as short names are made) is the one
  // looked for.
  bool Is(std::string_view short_name) const { return short_name == wanted_; }

 private:
  std::string wanted_;  // in capitals
  std::string base_, ext_;
  unsigned digits_ = 0;
  bool possible_ = false;
};

// Splits a short name into its base and extension ("README.TXT" -> README,
// TXT; "BASHRC~1" -> BASHRC~1, "").
void SplitShortName(std::string_view short_name, std::string* base, std::string* ext);

}  // namespace tabulon
