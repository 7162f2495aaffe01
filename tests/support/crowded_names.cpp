/*
 * Draws random names into a set until it holds enough distinct ones, then shuffles them with the
 * same generator.
 */
#include "support/crowded_names.h"

#include <algorithm>
#include <set>

namespace tabulon::testing {

std::vector<std::string> CrowdedNames(std::mt19937& random, size_t size,
                                      const std::vector<std::string>& stems,
                                      const std::vector<std::string>& exts) {
  const std::string alphabet = "aAbB~. +1\xe9";
  std::set<std::string> unique;
  // A duplicate does not grow the set, so the stems and extensions must allow at least `size`
  // different names or this loop never ends.
  while (unique.size() < size) {
    std::string name = stems[random() % stems.size()];
    for (int k = random() % 4; k > 0; --k) name += alphabet[random() % alphabet.size()];
    name += exts[random() % exts.size()];
    unique.insert(name);
  }
  std::vector<std::string> names(unique.begin(), unique.end());
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

}  // namespace tabulon::testing
