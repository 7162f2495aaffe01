#pragma once

// The pieces that short names are made of, shared by the computation for a
// whole directory (short_names.cpp) and the one for a few of its entries
// (short_name_search.cpp). Not for use elsewhere.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tabulon::short_name_parts {

inline char Up(char c) { return UpperAsciiChar(c); }
inline char Low(char c) { return LowerAsciiChar(c); }

// Per byte: the character it becomes in a short name (itself in capitals),
// or 0 when it is not allowed in one.
struct ShortChars {
  char of[256];
  constexpr ShortChars() : of() {
    for (int c = 33; c < 127; ++c) of[c] = UpperAsciiChar(static_cast<char>(c));
    for (unsigned char c : std::string_view("+,;=[]*?<>|\":\\./")) of[c] = 0;
  }
};
inline constexpr ShortChars kShortChars;

inline bool AllowedInShortName(unsigned char c) { return kShortChars.of[c] != 0; }

inline char ShortChar(char c) {
  const char mapped = kShortChars.of[static_cast<unsigned char>(c)];
  return mapped != 0 ? mapped : '_';
}

inline bool IsDots(std::string_view name) { return name == "." || name == ".."; }

// A short name (at most 15 bytes) or a numbering key, as a value: the
// bytes, zero-padded. Keys never start with a zero byte.
struct Key {
  uint32_t w[4] = {0, 0, 0, 0};
  bool operator==(const Key& o) const {
    return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
  }
  bool empty() const { return w[0] == 0; }
};

inline Key MakeKey(const char* text, size_t size) {
  Key k;
  std::memcpy(k.w, text, std::min<size_t>(size, sizeof k.w));
  return k;
}

// An open-addressing table from keys to numbers; grows as it fills.
class KeyTable {
 public:
  explicit KeyTable(size_t expected) {
    size_t cap = 16;
    while (cap * 3 < expected * 4 + 16) cap *= 2;
    slots_.resize(cap);
  }
  // The value stored for `k`, inserting `fresh` when it is new. The
  // reference holds until the next insertion.
  uint32_t& At(const Key& k, uint32_t fresh = 0) {
    size_t i = Hash(k) & (slots_.size() - 1);
    for (;;) {
      Slot& slot = slots_[i];
      if (slot.key.empty()) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
          Grow();
          return At(k, fresh);
        }
        ++size_;
        slot.key = k;
        slot.value = fresh;
        return slot.value;
      }
      if (slot.key == k) return slot.value;
      i = (i + 1) & (slots_.size() - 1);
    }
  }
  bool Contains(const Key& k) const {
    if (size_ == 0) return false;
    size_t i = Hash(k) & (slots_.size() - 1);
    for (;;) {
      const Slot& slot = slots_[i];
      if (slot.key.empty()) return false;
      if (slot.key == k) return true;
      i = (i + 1) & (slots_.size() - 1);
    }
  }

 private:
  struct Slot {
    Key key;
    uint32_t value = 0;
  };
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
  }
  static size_t Hash(const Key& k) {
    const uint64_t a = k.w[0] | static_cast<uint64_t>(k.w[1]) << 32;
    const uint64_t b = k.w[2] | static_cast<uint64_t>(k.w[3]) << 32;
    return static_cast<size_t>(Mix(a ^ Mix(b + 1)));
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot());
    size_ = 0;
    for (const Slot& slot : old)
      if (!slot.key.empty()) At(slot.key, slot.value);
  }
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// The parts of a name that its numbered short name is made of: the first
// six characters of its base and up to three of its extension, mapped to
// short-name characters.
struct Stem {
  char base[6];
  uint8_t base_len = 0;  // 1 to 6
  char ext[3];
  uint8_t ext_len = 0;
};

inline Stem MakeStem(std::string_view name) {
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

// The first character of MakeStem(name).base, without the rest of the
// work: blanks and dots are never part of the base, and the first other
// character always is.
inline char FirstBaseChar(std::string_view name) {
  for (char c : name)
    if (c != ' ' && c != '.') return ShortChar(c);
  return '_';
}

// How many base characters a numbered name with `digits` digits keeps.
inline unsigned KeptBase(const Stem& stem, unsigned digits) {
  return std::min(digits >= 7 ? 0u : 7 - digits, static_cast<unsigned>(stem.base_len));
}

// The key of the entries whose numbered names with `digits` digits compete:
// the digit count, the kept base and the extension.
inline Key GroupKey(const Stem& stem, unsigned digits) {
  char key[16] = {};
  key[0] = static_cast<char>(digits);
  const unsigned kept = KeptBase(stem, digits);
  std::memcpy(key + 1, stem.base, kept);
  key[1 + kept] = '|';
  std::memcpy(key + 2 + kept, stem.ext, stem.ext_len);
  return MakeKey(key, 2 + kept + stem.ext_len);
}

// "BASE~N.EXT" with the base cut for N's digits; returns its size (at most
// 15, with N below 2^32). With `n` 0, each digit is written as a NUL byte
// (`digits` of them): the form all numbers of that many digits share.
inline size_t Numbered(const Stem& stem, unsigned digits, unsigned n, char* out) {
  size_t k = KeptBase(stem, digits);
  std::memcpy(out, stem.base, k);
  out[k++] = '~';
  if (n == 0) {
    std::memset(out + k, 0, digits);
    k += digits;
  } else {
    char text[12];
    int d = 0;
    do {
      text[d++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n);
    while (d) out[k++] = text[--d];
  }
  if (stem.ext_len) {
    out[k++] = '.';
    std::memcpy(out + k, stem.ext, stem.ext_len);
    k += stem.ext_len;
  }
  return k;
}

}  // namespace tabulon::short_name_parts
