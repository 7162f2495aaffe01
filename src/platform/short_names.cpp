#include "platform/short_names.h"

#include "platform/short_name_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace tabulon {

using namespace short_name_parts;

bool IsPlainShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  for (char c : base)
    if (!AllowedInShortName(static_cast<unsigned char>(c))) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return false;
  for (char c : ext)
    if (!AllowedInShortName(static_cast<unsigned char>(c))) return false;
  return true;
}

namespace {

// The short name of a plain 8.3 name that has no case twin: the name in
// capitals.
void InCapitals(std::string_view name, ShortName* out) {
  out->size = static_cast<uint8_t>(name.size());
  for (size_t c = 0; c < name.size(); ++c) out->text[c] = Up(name[c]);
}

// The plain short name of a plain 8.3 name: the name in capitals.
Key UpperKey(std::string_view name) {
  char upper[16];
  for (size_t k = 0; k < name.size(); ++k) upper[k] = Up(name[k]);
  return MakeKey(upper, name.size());
}

// The lowest number from `n` on, below `limit`, whose name of `digits`
// digits is not `taken`, with that name in `candidate` (its size in
// *size); `limit` when there is none.
uint64_t FirstFree(const Stem& stem, unsigned digits, uint64_t n, uint64_t limit,
                   const KeyTable& taken, char* candidate, size_t* size) {
  for (; n < limit; ++n) {
    *size = Numbered(stem, digits, static_cast<uint32_t>(n), candidate);
    if (!taken.Contains(MakeKey(candidate, *size))) break;
  }
  return n;
}

uint64_t PowerOfTen(unsigned exponent) {
  uint64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

// Gives the numbered short name of the entry whose stem is `stem` into
// *out: the lowest number of its group that is free, neither given out
// before (`next_free`, the lowest free number of each group, which only
// grows) nor `taken` by a plain name. Entries are numbered in the byte
// order of their long names. Starts at numbers of `first_digits` digits,
// for an entry whose group of fewer is known to be full.
void GiveNumber(const Stem& stem, const KeyTable& taken, KeyTable* next_free, ShortName* out,
                unsigned first_digits = 1) {
  char candidate[16];
  uint32_t lowest = static_cast<uint32_t>(PowerOfTen(first_digits - 1));
  for (unsigned digits = first_digits; digits <= 10; ++digits) {
    const uint64_t limit = digits == 10 ? UINT32_MAX : PowerOfTen(digits);
    uint32_t& hint = next_free->At(GroupKey(stem, digits));
    size_t size = 0;
    const uint64_t n =
        FirstFree(stem, digits, std::max(hint, lowest), limit, taken, candidate, &size);
    if (n < limit) {
      hint = static_cast<uint32_t>(n + 1);
      out->Assign(std::string_view(candidate, size));
      return;
    }
    hint = static_cast<uint32_t>(limit);
    lowest = static_cast<uint32_t>(limit);
  }
}

// Finds the case twins among the plain names of a part: a table of the
// positions in the part seen so far, by their name in capitals, four bytes
// a slot.
template <class Names>
class TwinFinder {
 public:
  TwinFinder(const Names& names, const std::vector<uint32_t>& part, size_t expected)
      : names_(names), part_(part) {
    size_t cap = 16;
    while (cap < expected * 2) cap *= 2;
    slots_.assign(cap, 0);
  }
  // Adds position `k`; returns the position added before with the same
  // name in other capitals, or -1.
  int64_t Add(size_t k) {
    const std::string_view name = names_[part_[k]];
    uint64_t h = 1469598103934665603ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(Up(c))) * 1099511628211ull;
    for (size_t s = h & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
      if (slots_[s] == 0) {
        slots_[s] = static_cast<uint32_t>(k + 1);
        return -1;
      }
      if (EqualNoCase(names_[part_[slots_[s] - 1]], name)) return slots_[s] - 1;
    }
  }

 private:
  const Names& names_;
  const std::vector<uint32_t>& part_;
  std::vector<uint32_t> slots_;  // position + 1; 0 for a free slot
};

template <class Names>
void AssignPart(const Names& names, const std::vector<uint32_t>& part, ShortName* out) {
  // Plain 8.3 names keep their own name, unless another entry has the same
  // name in other capitals: then all of those case twins are numbered.
  // Every plain name holding a "~" stays reserved, so that no numbered
  // name equals it; no other plain name can. Numbered names need no check
  // against each other: equal ones would share their group, whose numbers
  // only grow.
  std::vector<uint8_t> plain(part.size(), 0);  // 1 plain, 2 plain with a twin
  size_t plain_count = 0;
  for (size_t k = 0; k < part.size(); ++k) {
    const std::string_view name = names[part[k]];
    plain[k] = !IsDots(name) && IsPlainShortName(name);
    plain_count += plain[k];
  }
  TwinFinder<Names> twins(names, part, plain_count);
  KeyTable taken(16);
  for (size_t k = 0; k < part.size(); ++k) {
    if (!plain[k]) continue;
    const std::string_view name = names[part[k]];
    if (name.find('~') != std::string_view::npos) taken.At(UpperKey(name));
    const int64_t earlier = twins.Add(k);
    if (earlier >= 0) plain[k] = plain[static_cast<size_t>(earlier)] = 2;
  }
  std::vector<uint32_t> numbered;  // positions in the part
  for (size_t k = 0; k < part.size(); ++k) {
    const std::string_view name = names[part[k]];
    if (IsDots(name)) {
      out[k].Assign(name);
    } else if (plain[k] == 1) {
      InCapitals(name, &out[k]);
    } else {
      numbered.push_back(static_cast<uint32_t>(k));
    }
  }
  // Numbered names are given out in the byte order of the long names. Their
  // stems are made in the order of the part, as reading the names in byte
  // order is far slower in a large directory.
  std::vector<Stem> stems(numbered.size());
  std::vector<uint32_t> order(numbered.size());
  for (size_t j = 0; j < numbered.size(); ++j) {
    stems[j] = MakeStem(names[part[numbered[j]]]);
    order[j] = static_cast<uint32_t>(j);
  }
  SortByBytes(order, [&](uint32_t j) { return std::string_view(names[part[numbered[j]]]); });

  // The smallest free number of a group only grows; remembering it keeps
  // large directories linear. Sized for a small directory's groups at
  // once; a large one's grow as they come.
  KeyTable next_free(std::min<size_t>(numbered.size(), 1024));
  for (uint32_t j : order) GiveNumber(stems[j], taken, &next_free, &out[numbered[j]]);
}

}  // namespace

void AssignShortNames(const NameTable& names, const std::vector<uint32_t>& part, ShortName* out) {
  AssignPart(names, part, out);
}

void AssignShortNames(const std::vector<std::string>& names, const std::vector<uint32_t>& part,
                      ShortName* out) {
  AssignPart(names, part, out);
}

void ShortNames(const NameTable& names, ShortName* out) {
  std::vector<uint32_t> all(names.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
  AssignPart(names, all, out);
}

std::vector<std::string> ShortNames(const std::vector<std::string>& names) {
  std::vector<uint32_t> all(names.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
  std::vector<ShortName> shorts(names.size());
  AssignPart(names, all, shorts.data());
  std::vector<std::string> result(names.size());
  for (size_t i = 0; i < names.size(); ++i) result[i] = std::string(shorts[i].view());
  return result;
}

struct ShortNameStream::Tables {
  KeyTable twins{16};      // the plain 8.3 names with a case twin, in capitals
  KeyTable taken{16};      // the plain names that hold a "~"
  KeyTable next_free{16};  // the lowest free number of each group past ~9
  Key group;               // the OrderKey of the one-digit group Next is in
  uint32_t next = 1;       // its lowest number not yet looked at
};

ShortNameStream::ShortNameStream() : tables_(std::make_unique<Tables>()) {}
ShortNameStream::~ShortNameStream() = default;

// An entry's OrderKey is its stem: the base (all of it, at most six
// characters), "|", the extension.
ShortName ShortNameStream::OrderKey(std::string_view name) {
  ShortName key;
  if (IsDots(name)) return key;
  const Stem stem = MakeStem(name);
  char text[16];
  std::memcpy(text, stem.base, stem.base_len);
  text[stem.base_len] = '|';
  std::memcpy(text + stem.base_len + 1, stem.ext, stem.ext_len);
  key.Assign(std::string_view(text, stem.base_len + 1u + stem.ext_len));
  return key;
}

namespace {

Stem StemOfKey(const ShortName& key) {
  const std::string_view text = key.view();
  const size_t bar = text.find('|');
  Stem stem;
  stem.base_len = static_cast<uint8_t>(bar);
  std::memcpy(stem.base, text.data(), bar);
  stem.ext_len = static_cast<uint8_t>(text.size() - bar - 1);
  std::memcpy(stem.ext, text.data() + bar + 1, stem.ext_len);
  return stem;
}

}  // namespace

void ShortNameStream::Tell(std::string_view name) {
  if (name.find('~') == std::string_view::npos || IsDots(name) || !IsPlainShortName(name)) return;
  tables_->taken.At(UpperKey(name));
}

void ShortNameStream::TellTwin(std::string_view name) { tables_->twins.At(UpperKey(name)); }

bool ShortNameStream::Next(std::string_view name, const ShortName& key, ShortName* out) {
  if (IsDots(name)) {
    out->Assign(name);
    return true;
  }
  if (IsPlainShortName(name) && !tables_->twins.Contains(UpperKey(name))) {
    InCapitals(name, out);
    return true;
  }
  // The entries of one group come together, in byte order: each takes the
  // lowest number left, as GiveNumber gives it.
  const Key group = MakeKey(key.text, key.size);
  if (!(group == tables_->group)) {
    tables_->group = group;
    tables_->next = 1;
  }
  char candidate[16];
  size_t size = 0;
  const uint64_t n =
      FirstFree(StemOfKey(key), 1, tables_->next, 10, tables_->taken, candidate, &size);
  tables_->next = static_cast<uint32_t>(std::min<uint64_t>(n + 1, 10));
  if (n == 10) return false;
  out->Assign(std::string_view(candidate, size));
  return true;
}

ShortName ShortNameStream::NextLeft(const ShortName& key) {
  ShortName out;
  GiveNumber(StemOfKey(key), tables_->taken, &tables_->next_free, &out, 2);
  return out;
}

void SplitShortName(std::string_view short_name, std::string* base, std::string* ext) {
  size_t dot = short_name.find('.');
  if (short_name == "." || short_name == ".." || dot == std::string_view::npos) {
    *base = std::string(short_name);
    ext->clear();
    return;
  }
  *base = std::string(short_name.substr(0, dot));
  *ext = std::string(short_name.substr(dot + 1));
}

}  // namespace tabulon
