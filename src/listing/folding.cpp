/*
 * Folds names for comparison without regard to A-Z case, or to blanks as well, and turns Windows
 * paths into browser paths.
 */
#include "listing/folding.h"

#include "platform/text.h"

namespace tabulon {

std::string Normal(std::string_view Y) { return LowerAscii(Y); }

std::string Convert(std::string_view Y) { return LowerAscii(WithoutBlanks(Y)); }

std::string Net(std::string Y) {
  for (char& c : Y) {
    if (c == '\\') c = '/';
    else if (c == ':') c = '|';
  }
  if (Y.size() >= 2 && Y.compare(Y.size() - 2, 2, "//") == 0) Y.pop_back();
  return "/" + Y;
}

}  // namespace tabulon
