// Short names worked out from part of a directory. An entry's numbered name
// with N digits depends only on the entries of its group at N digits (the
// same kept base and extension) and on the plain names holding a "~" (the
// only plain names a numbered name can equal). A group at fewer digits lies
// inside the group at more digits, and names of different digit counts
// never collide, so the numbering of such a part equals that of the whole
// directory for the names of up to N digits in it.
#include <algorithm>
#include <string>

#include "platform/short_name_parts.h"
#include "platform/short_names.h"
#include "platform/wildcard.h"

namespace tabulon {

using namespace short_name_parts;

namespace {

bool IsPlainTilde(std::string_view name) {
  return name.size() <= 12 && name.find('~') != std::string_view::npos && IsPlainShortName(name);
}

// True when `short_name`, given to `name`, is a numbered name (not the
// name's own plain form), with its count of digits in *digits.
bool NumberedDigits(std::string_view name, std::string_view short_name, unsigned* digits) {
  if (IsPlainShortName(name) && EqualNoCase(name, short_name)) return false;
  const size_t dot = short_name.find('.');
  const std::string_view base = short_name.substr(0, dot);
  const size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos) return false;
  *digits = static_cast<unsigned>(base.size() - tilde - 1);
  return true;
}

// Splits a numbered short name "BASE~N.EXT" (capitals); false for others.
bool ParseNumbered(std::string_view short_name, std::string_view* base, unsigned* digits,
                   std::string_view* ext) {
  const size_t dot = short_name.find('.');
  const size_t tilde = short_name.substr(0, dot).rfind('~');
  if (tilde == std::string_view::npos) return false;
  std::string_view number =
      short_name.substr(tilde + 1, dot == std::string_view::npos ? dot : dot - tilde - 1);
  if (number.empty() || number.size() > 10 || number[0] == '0') return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  *base = short_name.substr(0, tilde);
  *digits = static_cast<unsigned>(number.size());
  *ext = dot == std::string_view::npos ? std::string_view() : short_name.substr(dot + 1);
  return base->size() <= 6 && ext->size() <= 3;
}

// The short names of the entries `wanted`, into out[k] for wanted[k].
template <class Names>
void NamesFor(const Names& names, const std::vector<uint32_t>& wanted, ShortName* out) {
  // The digit count whose group each wanted entry is looked at in; it
  // grows when the entry's number turns out longer.
  std::vector<unsigned> digits(wanted.size(), 1);
  std::vector<uint32_t> part;
  std::vector<ShortName> part_names;
  for (;;) {
    KeyTable groups(wanted.size());
    unsigned levels = 0;  // bit d: some group is at d digits
    // The first base characters of the groups; a group whose base is cut
    // to nothing takes any.
    bool first_chars[256] = {};
    bool any_first = false;
    for (size_t k = 0; k < wanted.size(); ++k) {
      if (IsDots(names[wanted[k]])) continue;
      const Stem stem = MakeStem(names[wanted[k]]);
      groups.At(GroupKey(stem, digits[k]));
      levels |= 1u << digits[k];
      first_chars[static_cast<unsigned char>(stem.base[0])] = true;
      any_first = any_first || KeptBase(stem, digits[k]) == 0;
    }
    part.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = names[i];
      if (IsDots(name)) continue;
      bool in = IsPlainTilde(name);
      if (!in && (any_first || first_chars[static_cast<unsigned char>(FirstBaseChar(name))])) {
        const Stem stem = MakeStem(name);
        for (unsigned d = 1; d <= 10 && !in; ++d)
          in = (levels >> d & 1) && groups.Contains(GroupKey(stem, d));
      }
      if (in) part.push_back(static_cast<uint32_t>(i));
    }
    part_names.resize(part.size());
    AssignShortNames(names, part, part_names.data());
    bool wider = false;
    for (size_t k = 0; k < wanted.size(); ++k) {
      const std::string_view name = names[wanted[k]];
      // Each wanted entry other than "." and ".." is in its own group.
      const auto at = std::lower_bound(part.begin(), part.end(), wanted[k]);
      unsigned got = 0;
      if (IsDots(name) || at == part.end() || *at != wanted[k]) {
        out[k].Assign(name);
        continue;
      }
      out[k] = part_names[static_cast<size_t>(at - part.begin())];
      if (NumberedDigits(name, out[k].view(), &got) && got > digits[k]) {
        digits[k] = got;
        wider = true;
      }
    }
    if (!wider) return;
  }
}

template <class Names>
size_t Find(const Names& names, std::string_view short_name) {
  const ShortNameSearch search(short_name);
  if (!search.possible()) return static_cast<size_t>(-1);
  std::vector<uint32_t> part;
  for (size_t i = 0; i < names.size(); ++i)
    if (search.Needs(names[i])) part.push_back(static_cast<uint32_t>(i));
  std::vector<ShortName> shorts(part.size());
  AssignShortNames(names, part, shorts.data());
  for (size_t k = 0; k < part.size(); ++k)
    if (search.Is(shorts[k].view())) return part[k];
  return static_cast<size_t>(-1);
}

// WildcardMatch for a form of a numbered name, whose NUL bytes stand for
// any digit.
bool FormMatches(std::string_view pattern, std::string_view form) {
  return WildcardMatchWith(pattern, form, [](char p, char f) {
    if (p == '?') return true;
    if (f == '\0') return p >= '0' && p <= '9';
    return Low(p) == Low(f);
  });
}

}  // namespace

ShortNameSearch::ShortNameSearch(std::string_view short_name) : wanted_(UpperAscii(short_name)) {
  std::string_view base, ext;
  possible_ = ParseNumbered(wanted_, &base, &digits_, &ext);
  if (!possible_) return;
  base_ = std::string(base);
  ext_ = std::string(ext);
}

bool ShortNameSearch::Needs(std::string_view name) const {
  if (!possible_ || IsDots(name)) return false;
  if (IsPlainTilde(name)) return true;
  if (!base_.empty() && FirstBaseChar(name) != base_[0]) return false;
  const Stem stem = MakeStem(name);
  return std::string_view(stem.base, KeptBase(stem, digits_)) == base_ &&
         std::string_view(stem.ext, stem.ext_len) == ext_;
}

void ShortNamesFor(const NameTable& names, const std::vector<uint32_t>& wanted, ShortName* out) {
  std::vector<ShortName> found(wanted.size());
  NamesFor(names, wanted, found.data());
  for (size_t k = 0; k < wanted.size(); ++k) out[wanted[k]] = found[k];
}

void WantedShortNames(const NameTable& names, const std::vector<uint32_t>& wanted,
                      ShortName* out) {
  NamesFor(names, wanted, out);
}

std::string ShortNameOf(const NameTable& names, size_t which) {
  ShortName found;
  NamesFor(names, {static_cast<uint32_t>(which)}, &found);
  return std::string(found.view());
}

std::string ShortNameOf(const std::vector<std::string>& names, size_t which) {
  ShortName found;
  NamesFor(names, {static_cast<uint32_t>(which)}, &found);
  return std::string(found.view());
}

size_t FindShortName(const NameTable& names, std::string_view short_name) {
  return Find(names, short_name);
}

size_t FindShortName(const std::vector<std::string>& names, std::string_view short_name) {
  return Find(names, short_name);
}

char ShortNameInitial(std::string_view name) { return FirstBaseChar(name); }

bool NumberedNameCanMatch(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (IsDots(name)) return false;
  // Every form starts with the base's first character, or with "~" when
  // the base is cut to nothing (from seven digits on).
  const char first = pattern.empty() ? '\0' : pattern[0];
  if (first != '*' && first != '?' && first != '~' && Low(first) != Low(FirstBaseChar(name)))
    return false;
  const Stem stem = MakeStem(name);
  char form[16];
  for (unsigned digits = 1; digits <= 10; ++digits) {
    const size_t size = Numbered(stem, digits, 0, form);
    if (FormMatches(pattern, std::string_view(form, size))) return true;
  }
  return false;
}

}  // namespace tabulon
