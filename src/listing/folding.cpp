#include "listing/folding.h"

#include "platform/short_names.h"

namespace tabulon {

std::string Normal(std::string Y) {
  for (char& c : Y)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return Y;
}

std::string Convert(std::string Y) {
  return Normal(WithoutBlanks(Y));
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
