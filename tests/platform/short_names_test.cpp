#include "platform/short_names.h"
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "support/crowded_names.h"


namespace tabulon {
namespace testing {
std::vector<std::string> ReferenceShortNames(const std::vector<std::string>& names);
}  // namespace testing
namespace {

struct Case {
  std::vector<std::string> names;
  std::vector<std::string> shorts;
};

TEST(ShortNames, Table) {
  const Case cases[] = {
      {{"readme.txt"}, {"README.TXT"}},
      {{"Program Files"}, {"PROGRA~1"}},
      {{"Reports 1996", "Reports 1997"}, {"REPORT~1", "REPORT~2"}},
      {{"Reports 1997", "Reports 1996"}, {"REPORT~2", "REPORT~1"}},
      {{".bashrc"}, {"BASHRC~1"}},
      {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {{"index.html"}, {"INDEX~1.HTM"}},
      {{"a+b.txt"}, {"A_B~1.TXT"}},
      {{"..."}, {"_~1"}},
      {{"trailing."}, {"TRAILI~1"}},
      {{"\xc3\xa9t\xc3\xa9.doc"}, {"__T__~1.DOC"}},
      // Linux names that differ only in case are all numbered, in byte order,
      // and none of them takes a name equal to a twin's long name.
      {{"readme.txt", "README.TXT"}, {"README~2.TXT", "README~1.TXT"}},
      {{"Docs", "docs"}, {"DOCS~1", "DOCS~2"}},
      {{"docs", "Docs", "DOCS~1"}, {"DOCS~3", "DOCS~2", "DOCS~1"}},
      {{"ab~1", "AB~1", "x"}, {"AB~1~2", "AB~1~1", "X"}},
      // A plain 8.3 name takes its slot before numbered names are given out.
      {{"Program Files", "PROGRA~1"}, {"PROGRA~2", "PROGRA~1"}},
      {{"abcdefgh"}, {"ABCDEFGH"}},
      {{"abcdefghi"}, {"ABCDEF~1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortNames(c.names), c.shorts) << c.names[0];
  }
}

TEST(ShortNames, FromTenOnTheBaseLosesACharacter) {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) names.push_back("Longname number " + std::to_string(1000 + i));
  std::vector<std::string> shorts = ShortNames(names);
  EXPECT_EQ(shorts[0], "LONGNA~1");
  EXPECT_EQ(shorts[8], "LONGNA~9");
  EXPECT_EQ(shorts[9], "LONGN~10");
  EXPECT_EQ(shorts[98], "LONGN~99");
  EXPECT_EQ(shorts[99], "LONG~100");
  std::set<std::string> unique(shorts.begin(), shorts.end());
  EXPECT_EQ(unique.size(), names.size());
}

TEST(ShortNames, PlainNameTest) {
  EXPECT_TRUE(IsPlainShortName("A"));
  EXPECT_TRUE(IsPlainShortName("command.com"));
  EXPECT_TRUE(IsPlainShortName("1-2-3.exe"));
  EXPECT_FALSE(IsPlainShortName(""));
  EXPECT_FALSE(IsPlainShortName(".bashrc"));
  EXPECT_FALSE(IsPlainShortName("a.b.c"));
  EXPECT_FALSE(IsPlainShortName("a b"));
  EXPECT_FALSE(IsPlainShortName("file.html"));
  EXPECT_FALSE(IsPlainShortName("name."));
}

TEST(ShortNames, AgreeWithThePlainRenderingOfTheRules) {
  // Random directories whose names crowd a few stems (so numbers run past
  // ~9 and ~99), mixed with plain 8.3 names, case twins, "~" in long names,
  // blanks, dots, and bytes short names replace.
  std::mt19937 random(20261213);
  const std::vector<std::string> stems = {"report", "REPORT", "rep", "a", "Long name", ".x", "~1"};
  const std::vector<std::string> exts = {"", ".txt", ".TXT", ".htm", ".html", ".", ". t", ".a.b"};
  for (int round = 0; round < 300; ++round) {
    const size_t size = 1 + random() % 160;
    const std::vector<std::string> names = testing::CrowdedNames(random, size, stems, exts);
    const std::vector<std::string> all = ShortNames(names);
    ASSERT_EQ(all, testing::ReferenceShortNames(names)) << "round " << round;
    // One entry's name, worked out alone, and the way back from a short name.
    for (size_t i = 0; i < names.size(); i += 1 + random() % 5) {
      ASSERT_EQ(ShortNameOf(names, i), all[i]) << names[i] << " in round " << round;
      if (all[i].find('~') != std::string::npos && !IsPlainShortName(names[i])) {
        ASSERT_EQ(FindShortName(names, LowerAscii(all[i])), i) << all[i] << " in round " << round;
      }
    }
  }
}


// A directory of `size` distinct names that crowd a few stems, so that
// numbers run past ~9 and ~99 (see CrowdedNames).
std::vector<std::string> CrowdedNames(std::mt19937& random, int size) {
  // LONGNA, LONGNB and LONGNC share their two-digit names (LONGN~10).
  return testing::CrowdedNames(random, static_cast<size_t>(size),
                               {"report", "REPORT", "rep", "a", "Long name", ".x", "~1",
                                "LongName", "longna", "longnb", "Longnc d"},
                               {"", ".txt", ".TXT", ".htm", ".html", ".", ". t"});
}

TEST(ShortNames, AnyPartOfADirectoryGetsTheNamesOfTheWhole) {
  std::mt19937 random(7031);
  for (int round = 0; round < 60; ++round) {
    const std::vector<std::string> names = CrowdedNames(random, 1 + random() % 700);
    const std::vector<std::string> all = ShortNames(names);
    const NameTable table(names);
    std::vector<ShortName> out(names.size());
    ShortNames(table, out.data());
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(out[i].view(), all[i]) << names[i];
    // Parts of one, a few and many entries, each worked out afresh.
    for (size_t want : {size_t{1}, size_t{3}, names.size() / 2 + 1}) {
      std::vector<uint32_t> wanted;
      for (size_t i = 0; i < names.size(); ++i)
        if (random() % names.size() < want) wanted.push_back(static_cast<uint32_t>(i));
      std::vector<ShortName> part(names.size());
      ShortNamesFor(table, wanted, part.data());
      for (uint32_t i : wanted)
        ASSERT_EQ(part[i].view(), all[i]) << names[i] << " in round " << round;
    }
    const size_t one = random() % names.size();
    ASSERT_EQ(ShortNameOf(table, one), all[one]) << names[one] << " in round " << round;
    // Told in any order, with the plain names that have a case twin; named
    // in the order of their keys (by bytes among equal keys), then those
    // left, in byte order.
    std::vector<uint32_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::shuffle(order.begin(), order.end(), random);
    ShortNameStream stream;
    std::map<std::string, std::vector<uint32_t>> plain;  // by the name in capitals
    for (uint32_t i : order) {
      stream.Tell(names[i]);
      if (names[i] != "." && names[i] != ".." && IsPlainShortName(names[i]))
        plain[UpperAscii(names[i])].push_back(i);
    }
    for (const auto& [upper, spellings] : plain)
      if (spellings.size() > 1) stream.TellTwin(names[spellings.back()]);
    const auto key = [&](uint32_t i) {
      return std::make_pair(std::string(ShortNameStream::OrderKey(names[i]).view()), names[i]);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    std::vector<uint32_t> left;
    for (uint32_t i : order) {
      ShortName out;
      if (stream.Next(names[i], ShortNameStream::OrderKey(names[i]), &out))
        ASSERT_EQ(out.view(), all[i]) << names[i] << " in round " << round;
      else
        left.push_back(i);
    }
    std::sort(left.begin(), left.end(),
              [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    for (uint32_t i : left)
      ASSERT_EQ(stream.NextLeft(ShortNameStream::OrderKey(names[i])).view(), all[i])
          << names[i] << " in round " << round;
  }
}

TEST(ShortNames, CaseTwinsPastNineTakeTheNumbersTheirNeighboursLeave) {
  // Twelve spellings of one plain name and twelve names sharing its first
  // five characters: the twins run into the two-digit names of the others.
  std::vector<std::string> names;
  for (int mask = 0; mask < 12; ++mask) {
    std::string twin = "abcdef.txt";
    for (int bit = 0; bit < 6; ++bit)
      if (mask >> bit & 1) twin[bit] = static_cast<char>(twin[bit] - 32);
    names.push_back(twin);
    names.push_back("ABCDEZ " + std::to_string(mask) + ".txt");
  }
  const std::vector<std::string> all = ShortNames(names);
  EXPECT_EQ(all, testing::ReferenceShortNames(names));
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ShortNameOf(names, i), all[i]) << names[i];
}

TEST(ShortNames, NumberedNameCanMatchRulesOutOnlyWhatCannotMatch) {
  const char* const patterns[] = {"rep*",  "REPORT~1*", "?E*",      "*~1?.*",   "lo*",
                                  "LONGNA~1.TXT", "*", "*.*",     "a*",       "~*",
                                  "_*",    "*1",        "*.TX?",    "r?p*",     "long?n*",
                                  "report*.htm",   "??????~*",   "LONGN~1?", "*~1??*", "A~1"};
  std::mt19937 random(404);
  for (int round = 0; round < 40; ++round) {
    const std::vector<std::string> names = CrowdedNames(random, 1 + random() % 400);
    const std::vector<std::string> all = ShortNames(names);
    for (const char* pattern : patterns) {
      for (size_t i = 0; i < names.size(); ++i) {
        if (WildcardMatch(pattern, all[i]) && !WildcardMatch(pattern, names[i])) {
          ASSERT_TRUE(NumberedNameCanMatch(names[i], pattern)) << names[i] << " " << pattern;
        }
      }
    }
  }
  struct Case {
    const char* name;
    const char* pattern;
    bool can;
  };
  const Case cases[] = {
      {"Small folder", "small?f*", false},  // SMALLF~N: "~" where "f" is asked
      {"Small folder", "smallf*", true},
      {"Program Files", "progra*", true},
      {"Program Files", "prof*", false},
      {"Program Files", "*~1", true},
      {"Program Files", "PROGRA~?", true},
      {"Program Files", "PROGRA~X", false},
      {"readme.txt", "rea*", true},  // a case twin's numbered name
      {"archive.tar.gz", "*.gz", true},
      {"archive.tar.gz", "*.tar", false},
      {"\xc3\xa9t\xc3\xa9.doc", "__t*", true},
      {"\xc3\xa9t\xc3\xa9.doc", "\xc3*", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberedNameCanMatch(c.name, c.pattern), c.can) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace tabulon
