// A plain rendering of the short-name rules, kept to check the fast one.
#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/short_names.h"

namespace tabulon::testing {
namespace {

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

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

std::vector<std::string> ReferenceShortNames(const std::vector<std::string>& names) {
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

}  // namespace tabulon::testing
