#include "platform/wildcard.h"

namespace tabulon {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return WildcardMatchWith(pattern, name,
                           [&](char p, char c) { return p == '?' || low(p) == low(c); });
}

}  // namespace tabulon
