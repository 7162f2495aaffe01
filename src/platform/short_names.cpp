#include "platform/short_names.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

// Base and extension of a name that needs a numbered short name.
struct Stem {
  std::string base;
  std::string ext;
};

Stem MakeStem(std::string_view name) {
  std::string kept = WithoutBlanks(name);
  size_t start = kept.find_first_not_of('.');
  kept = start == std::string::npos ? std::string() : kept.substr(start);
  Stem stem;
  std::string base_part = kept;
  size_t dot = kept.rfind('.');
  if (dot != std::string::npos && dot + 1 < kept.size()) {
    base_part = kept.substr(0, dot);
    std::string_view ext = std::string_view(kept).substr(dot + 1, 3);
    for (char c : ext) stem.ext.push_back(ShortChar(c));
  }
  for (char c : base_part)
    if (c != '.') stem.base.push_back(ShortChar(c));
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

std::string Numbered(const Stem& stem, size_t base_len, unsigned n) {
  std::string s = stem.base.substr(0, base_len) + "~" + std::to_string(n);
  if (!stem.ext.empty()) s += "." + stem.ext;
  return s;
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
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return names[a] < names[b]; });

  // Plain 8.3 names keep their own name, unless another entry has the same
  // name in other capitals: then all of those case twins are numbered, and
  // the name itself stays reserved so that no numbered name equals it.
  std::unordered_map<std::string, unsigned> plain_count;
  for (const std::string& name : names)
    if (name != "." && name != ".." && IsPlainShortName(name)) ++plain_count[UpperAscii(name)];

  std::unordered_set<std::string> taken;
  taken.reserve(names.size() * 2);
  for (const auto& [upper, count] : plain_count) taken.insert(upper);
  std::vector<size_t> numbered;
  for (size_t i : order) {
    const std::string& name = names[i];
    if (name == "." || name == "..") {
      result[i] = name;
      continue;
    }
    if (IsPlainShortName(name)) {
      std::string upper = UpperAscii(name);
      if (plain_count[upper] == 1) {
        result[i] = std::move(upper);
        continue;
      }
    }
    numbered.push_back(i);
  }

  // The smallest free number for a given stem only grows, since names are
  // only ever added to `taken`; remembering it keeps large directories linear.
  std::unordered_map<std::string, unsigned> next_free;
  for (size_t i : numbered) {
    Stem stem = MakeStem(names[i]);
    unsigned lowest = 1;
    for (size_t digits = 1;; ++digits) {
      unsigned limit = 1;
      for (size_t d = 0; d < digits; ++d) limit *= 10;
      size_t base_len = digits >= 7 ? 0 : 7 - digits;
      std::string key = std::to_string(digits) + "|" + stem.base.substr(0, base_len) + "|" + stem.ext;
      unsigned& hint = next_free[key];
      unsigned n = std::max(hint, lowest);
      std::string candidate;
      while (n < limit) {
        candidate = Numbered(stem, base_len, n);
        if (!taken.count(candidate)) break;
        ++n;
      }
      if (n < limit) {
        hint = n + 1;
        taken.insert(candidate);
        result[i] = std::move(candidate);
        break;
      }
      hint = limit;
      lowest = limit;
    }
  }
  return result;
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
