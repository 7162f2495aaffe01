#pragma once

#include <random>
#include <string>
#include <vector>

namespace tabulon::testing {

// `size` distinct names in random order, each one of `stems`, up to three
// characters from "aAbB~. +1\xe9" and one of `exts`: a directory whose names
// crowd a few stems, so that short-name numbers run high, with case twins,
// "~" in long names, blanks, dots and bytes that short names replace. The
// same `random` state gives the same names.
std::vector<std::string> CrowdedNames(std::mt19937& random, size_t size,
                                      const std::vector<std::string>& stems,
                                      const std::vector<std::string>& exts);

}  // namespace tabulon::testing
