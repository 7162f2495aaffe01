#include "listing/folding.h"

#include <algorithm>

namespace tabulon {

std::string Normal(std::string Y) {
  for (char& c : Y)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return Y;
}

std::string Convert(std::string Y) {
  Y.erase(std::remove(Y.begin(), Y.end(), ' '), Y.end());
  return Normal(std::move(Y));
}

std::string Net(std::string Y) {
  for (char& c : Y) {
    if (c == '\\') c = '/';
    else if (c == ':') c = '|';
  }
  if (Y.size() >= 2 && Y.compare(Y.size() - 2, 2, "//") == 0) Y.pop_back();
  return "/" + Y;
}

}  // namespace tabulon
