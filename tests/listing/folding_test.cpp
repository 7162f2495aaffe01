/*
 * Tables for three text functions: Normal lowers A-Z, Convert also drops blanks, and Net turns a
 * DOS path into one with slashes and a bar for the colon.
 */
#include "listing/folding.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Folding, NormalAndConvert) {
  struct Case {
    std::string text, normal, convert;
  };
  // Bytes outside A-Z, such as \xc9 and the neighbours "[" and "@", stay unchanged, and a tab is
  // not a blank.
  const Case cases[] = {
      {"Program Files", "program files", "programfiles"},
      {"C:\\My Documents\\", "c:\\my documents\\", "c:\\mydocuments\\"},
      {"\xc9T\xc9 96", "\xc9t\xc9 96", "\xc9t\xc9" "96"},
      {"   ", "   ", ""},
      {"", "", ""},
      {"A\tB", "a\tb", "a\tb"},
      {"[@Z]", "[@z]", "[@z]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Normal(c.text), c.normal) << c.text;
    EXPECT_EQ(Convert(c.text), c.convert) << c.text;
  }
}

TEST(Folding, Net) {
  struct Case {
    std::string path, net;
  };
  // Two backslashes at the end become one slash, but three become two.
  const Case cases[] = {
      {"C:\\WINDOWS\\SYSTEM", "/C|/WINDOWS/SYSTEM"},
      {"c:\\docs\\letters\\", "/c|/docs/letters/"},
      {"c:\\docs\\letters\\\\", "/c|/docs/letters/"},
      {"c:\\docs\\\\\\", "/c|/docs//"},
      {"a:b:c", "/a|b|c"},
      {"", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Net(c.path), c.net) << c.path;
}

}  // namespace
}  // namespace tabulon
