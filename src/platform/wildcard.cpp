/*
 * Matches names against DOS wildcards without regard to ASCII case; "*.*" returns early because
 * the general matcher would demand a dot.
 */
#include "platform/wildcard.h"

#include "platform/text.h"

namespace tabulon {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return WildcardMatchWith(pattern, name, [](char p, char c) {
    return p == '?' || LowerAsciiChar(p) == LowerAsciiChar(c);
  });
}

}  // namespace tabulon
