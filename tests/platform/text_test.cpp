#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// Sorting by keys first must give exactly the order of LessNoCase (or of
// the bytes), also where names share their first 8 or 16 bytes, differ only
// in capitals or in length, or hold bytes above 127 and control characters.
TEST(Text, KeyedSortsKeepTheOrderOfTheirComparison) {
  std::vector<std::string> names = {
      "", "a", "A", "ab", "aB", "Ab", "b", "_", "~", "\x7f", "\xc3\xa9t\xc3\xa9", "\xff",
      "report 1", "Report 1", "report 10", "report 1.txt", "REPORT 1.TXT",
      "quarterly summa", "quarterly summar", "Quarterly summary", "quarterly summary",
      "quarterly summary 2", "quarterly summarz", "quarterly summar\x01", "tab\there",
      "quarterly summary 10.txt", "Quarterly Summary 10.TXT", "quarterly summary 1.txt",
      "quarterly summary 9", "Quarterly summary 9a", "quarterly summary 9A", "QUARTERLY SUMMARY 9",
      "line\nfeed", "   ", " ", "x.", "x..", "X.Y", "[z]", "@",
      // Equal in their first 32 and 48 bytes, in other capitals and lengths.
      "Invoice Archive of the northern branch 2024 no 1", "invoice archive of the northern branch 2024 No 1",
      "Invoice Archive of the northern branch 2024 no 10", "Invoice Archive of the northern branch 2024",
      "Invoice Archive of the northern branch 2024 no 1 and a copy made later on", "Invoice Archive of the northern branch 2024 no 1 and a copy made later",
      "INVOICE ARCHIVE OF THE NORTHERN BRANCH 2024 NO 1 AND A COPY MADE LATER ON"};
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    const int size = static_cast<int>(random() % (i % 3 == 0 ? 70 : 24));
    // Long names mostly share their start, so that ties run past 32 bytes.
    for (int c = 0; c < size; ++c)
      name += c < 40 && i % 3 == 0 ? 'q' : "aAbB zZ.~_\xe9\x01"[random() % 12];
    names.push_back(name);
  }
  std::vector<uint32_t> ids(names.size());
  for (uint32_t i = 0; i < ids.size(); ++i) ids[i] = i;
  std::shuffle(ids.begin(), ids.end(), random);
  SortNoCase(ids, [&](uint32_t i) { return names[i]; });
  for (size_t k = 1; k < ids.size(); ++k)
    ASSERT_FALSE(LessNoCase(names[ids[k]], names[ids[k - 1]]))
        << "\"" << names[ids[k - 1]] << "\" before \"" << names[ids[k]] << "\"";
  std::shuffle(ids.begin(), ids.end(), random);
  SortByBytes(ids, [&](uint32_t i) { return names[i]; });
  for (size_t k = 1; k < ids.size(); ++k)
    ASSERT_LE(names[ids[k - 1]], names[ids[k]]);
}

// A folded key is the key of the name with A-Z lowered, whatever byte
// stands at each place, and a key holds the first 16 bytes in order.
TEST(Text, AFoldedKeyIsTheKeyOfTheLoweredName) {
  for (int b = 1; b < 256; ++b)
    for (size_t at : {0, 5, 7, 8, 13, 15}) {
      std::string name = "Mixed Case Names!";  // 17 bytes: one past the key
      name[at] = static_cast<char>(b);
      EXPECT_TRUE(NameKey(name, true) == NameKey(LowerAscii(name), false))
          << "byte " << b << " at " << at;
    }
  const NameKey key(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\xff"), false);
  EXPECT_EQ(key.high, 0x0102030405060708ull);
  EXPECT_EQ(key.low, 0x090aff0000000000ull);
}

}  // namespace
}  // namespace tabulon
