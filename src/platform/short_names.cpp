#include "platform/short_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tabulon {
namespace {

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool AllowedInShortName(unsigned char c) {
  if (c < 32 || c == 127 || c > 127) return false;
  switch (c) {
    case '+': case ',': case ';': case '=': case '[': case ']': case '*':
    case '?': case '<': case '>': case '|': case '"': case ':': case '\\':
    case ' ': case '.': case '/':
      return false;
    default:
      return true;
  }
}

char ShortChar(char c) {
  return AllowedInShortName(static_cast<unsigned char>(c)) ? Up(c) : '_';
}

// A short name (at most 12 bytes) or a numbering key, as a value: the bytes,
// zero-padded. Names never hold a zero byte.
struct Key {
  uint64_t a = 0, b = 0;
  bool operator==(const Key& o) const { return a == o.a && b == o.b; }
};

Key MakeKey(const char* text, size_t size) {
  char buf[16] = {};
  std::memcpy(buf, text, std::min<size_t>(size, 16));
  Key k;
  std::memcpy(&k.a, buf, 8);
  std::memcpy(&k.b, buf + 8, 8);
  return k;
}

// An open-addressing table from keys to numbers, sized once for its use.
class KeyTable {
 public:
  explicit KeyTable(size_t expected) {
    size_t cap = 16;
    while (cap < expected * 2 + 16) cap *= 2;
    slots_.resize(cap);
    mask_ = cap - 1;
  }
  // The value stored for `k`, inserting `fresh` when it is new.
  unsigned& At(const Key& k, unsigned fresh = 0) {
    size_t i = Hash(k) & mask_;
    for (;;) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        if (++size_ * 2 > slots_.size()) {
          Grow();
          return At(k, fresh);
        }
        slot.used = true;
        slot.key = k;
        slot.value = fresh;
        return slot.value;
      }
      if (slot.key == k) return slot.value;
      i = (i + 1) & mask_;
    }
  }
  bool Contains(const Key& k) const {
    size_t i = Hash(k) & mask_;
    for (;;) {
      const Slot& slot = slots_[i];
      if (!slot.used) return false;
      if (slot.key == k) return true;
      i = (i + 1) & mask_;
    }
  }

 private:
  struct Slot {
    Key key;
    unsigned value = 0;
    bool used = false;
  };
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
  }
  static size_t Hash(const Key& k) { return static_cast<size_t>(Mix(k.a ^ Mix(k.b + 1))); }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot());
    mask_ = slots_.size() - 1;
    size_ = 0;
    for (const Slot& slot : old)
      if (slot.used) At(slot.key, slot.value);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

// The parts of a name that its numbered short name is made of: the first
// six characters of its base and up to three of its extension, mapped to
// short-name characters.
struct Stem {
  char base[6];
  unsigned base_len = 0;  // at most 6
  char ext[3];
  unsigned ext_len = 0;
};

Stem MakeStem(std::string_view name) {
  // Blanks are dropped, then leading dots; the extension follows the last
  // dot when something follows it; the base is the rest without dots.
  size_t first = std::string_view::npos;  // first character that is neither blank nor dot
  size_t last_dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') last_dot = i;
    else if (name[i] != ' ' && first == std::string_view::npos) first = i;
  }
  bool has_ext = false;
  if (first != std::string_view::npos && last_dot != std::string_view::npos && last_dot > first)
    for (size_t i = last_dot + 1; i < name.size() && !has_ext; ++i) has_ext = name[i] != ' ';
  Stem stem;
  const size_t base_end = has_ext ? last_dot : name.size();
  for (size_t i = 0; i < base_end && stem.base_len < 6; ++i)
    if (name[i] != ' ' && name[i] != '.') stem.base[stem.base_len++] = ShortChar(name[i]);
  if (has_ext)
    for (size_t i = last_dot + 1; i < name.size() && stem.ext_len < 3; ++i)
      if (name[i] != ' ') stem.ext[stem.ext_len++] = ShortChar(name[i]);
  if (stem.base_len == 0) stem.base[stem.base_len++] = '_';
  return stem;
}

// "BASE~N.EXT" with the base cut to `base_len` characters; returns its size.
size_t Numbered(const Stem& stem, unsigned base_len, unsigned n, char* out) {
  size_t k = std::min(base_len, stem.base_len);
  std::memcpy(out, stem.base, k);
  out[k++] = '~';
  char digits[12];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (d) out[k++] = digits[--d];
  if (stem.ext_len) {
    out[k++] = '.';
    std::memcpy(out + k, stem.ext, stem.ext_len);
    k += stem.ext_len;
  }
  return k;
}

}  // namespace

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return true;
  }
  return false;
}

std::string ShowControlCharacters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = '?';
  }
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Up(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Low(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Low(a[i]) != Low(b[i])) return false;
  return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(Low(a[i]));
    unsigned char y = static_cast<unsigned char>(Low(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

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

std::vector<std::string> ShortNames(const std::vector<std::string>& names) {
  std::vector<std::string> result(names.size());
  // Plain 8.3 names keep their own name, unless another entry has the same
  // name in other capitals: then all of those case twins are numbered, and
  // the name itself stays reserved so that no numbered name equals it.
  KeyTable taken(names.size());
  std::vector<Key> plain_keys(names.size());
  std::vector<char> is_plain(names.size(), 0);
  char upper[16];
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == "." || name == ".." || !IsPlainShortName(name)) continue;
    for (size_t k = 0; k < name.size(); ++k) upper[k] = Up(name[k]);
    plain_keys[i] = MakeKey(upper, name.size());
    is_plain[i] = 1;
    ++taken.At(plain_keys[i]);
  }
  std::vector<size_t> numbered;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == "." || name == "..") {
      result[i] = name;
    } else if (is_plain[i] && taken.At(plain_keys[i]) == 1) {
      result[i].resize(name.size());
      for (size_t k = 0; k < name.size(); ++k) result[i][k] = Up(name[k]);
    } else {
      numbered.push_back(i);
    }
  }
  // Numbered names are given out in the byte order of the long names.
  std::sort(numbered.begin(), numbered.end(),
            [&](size_t a, size_t b) { return names[a] < names[b]; });

  // The smallest free number for a stem only grows, since names are only
  // ever added to `taken`; remembering it keeps large directories linear.
  KeyTable next_free(numbered.size());
  char candidate[16];
  for (size_t i : numbered) {
    const Stem stem = MakeStem(names[i]);
    unsigned lowest = 1;
    for (unsigned digits = 1;; ++digits) {
      unsigned limit = 1;
      for (unsigned d = 0; d < digits; ++d) limit *= 10;
      const unsigned base_len = digits >= 7 ? 0 : 7 - digits;
      char hint_key[16] = {};
      hint_key[0] = static_cast<char>(digits);
      const unsigned kept = std::min(base_len, stem.base_len);
      std::memcpy(hint_key + 1, stem.base, kept);
      hint_key[1 + kept] = '|';
      std::memcpy(hint_key + 2 + kept, stem.ext, stem.ext_len);
      unsigned& hint = next_free.At(MakeKey(hint_key, 2 + kept + stem.ext_len));
      unsigned n = std::max(hint, lowest);
      size_t size = 0;
      for (; n < limit; ++n) {
        size = Numbered(stem, base_len, n, candidate);
        if (!taken.Contains(MakeKey(candidate, size))) break;
      }
      if (n < limit) {
        hint = n + 1;
        taken.At(MakeKey(candidate, size));
        result[i].assign(candidate, size);
        break;
      }
      hint = limit;
      lowest = limit;
    }
  }
  return result;
}

namespace {

// Whether `name`'s numbered short names at `digits` digits would start with
// `base` and end with `ext` (both in capitals): the entries that compete with
// each other for those names.
bool SharesNumbering(std::string_view name, unsigned digits, std::string_view base,
                     std::string_view ext) {
  const Stem stem = MakeStem(name);
  const unsigned base_len = digits >= 7 ? 0 : 7 - digits;
  const unsigned kept = std::min(base_len, stem.base_len);
  return std::string_view(stem.base, kept) == base && std::string_view(stem.ext, stem.ext_len) == ext;
}

// The short names of the entries of `names` that share the numbering of
// `base`/`ext` at `digits` digits, together with every plain name holding a
// "~" (the only ones that can equal a numbered name). Only these decide the
// numbered names with that base and extension, so the short names of this
// part equal those of the whole directory for them. `*index` maps each
// entry of the part back to `names`.
std::vector<std::string> PartShortNames(const std::vector<std::string>& names, unsigned digits,
                                        std::string_view base, std::string_view ext,
                                        std::vector<size_t>* index) {
  std::vector<std::string> part;
  index->clear();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == "." || name == "..") continue;
    bool plain_tilde = name.find('~') != std::string::npos && IsPlainShortName(name);
    if (plain_tilde || SharesNumbering(name, digits, base, ext)) {
      part.push_back(name);
      index->push_back(i);
    }
  }
  return ShortNames(part);
}

// Splits a numbered short name "BASE~N.EXT" (capitals); false for others.
bool ParseNumbered(std::string_view short_name, std::string_view* base, unsigned* digits,
                   std::string_view* ext) {
  const size_t dot = short_name.find('.');
  const size_t tilde = short_name.substr(0, dot).rfind('~');
  if (tilde == std::string_view::npos) return false;
  std::string_view number = short_name.substr(tilde + 1, dot == std::string_view::npos ? dot : dot - tilde - 1);
  if (number.empty() || number.size() > 7 || number[0] == '0') return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  *base = short_name.substr(0, tilde);
  *digits = static_cast<unsigned>(number.size());
  *ext = dot == std::string_view::npos ? std::string_view() : short_name.substr(dot + 1);
  return base->size() <= 6 && ext->size() <= 3;
}

}  // namespace

std::string ShortNameOf(const std::vector<std::string>& names, size_t which) {
  const std::string& name = names[which];
  if (name == "." || name == "..") return name;
  const Stem stem = MakeStem(name);
  std::vector<size_t> index;
  for (unsigned digits = 1;; ++digits) {
    const unsigned base_len = digits >= 7 ? 0 : 7 - digits;
    std::string_view base(stem.base, std::min(base_len, stem.base_len));
    std::string_view ext(stem.ext, stem.ext_len);
    std::vector<std::string> part = PartShortNames(names, digits, base, ext, &index);
    for (size_t k = 0; k < index.size(); ++k) {
      if (index[k] != which) continue;
      std::string_view got_base, got_ext;
      unsigned got_digits = 0;
      // A plain name, or a number of the digits this part was made for, is
      // final; a longer number needs the wider part of its own digits.
      if (!ParseNumbered(part[k], &got_base, &got_digits, &got_ext) || got_digits <= digits ||
          IsPlainShortName(name))
        return part[k];
      digits = got_digits - 1;
      break;
    }
  }
}

size_t FindShortName(const std::vector<std::string>& names, std::string_view short_name) {
  const std::string wanted = UpperAscii(short_name);
  std::string_view base, ext;
  unsigned digits = 0;
  if (!ParseNumbered(wanted, &base, &digits, &ext)) return static_cast<size_t>(-1);
  std::vector<size_t> index;
  std::vector<std::string> part = PartShortNames(names, digits, base, ext, &index);
  for (size_t k = 0; k < part.size(); ++k)
    if (part[k] == wanted) return index[k];
  return static_cast<size_t>(-1);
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
