/*
 * Checks how Compressor turns the long directory path in SharedState().Current_Dir into short
 * names, in place. Each test builds a tree, sets Current_Dir, calls Compressor and reads the same
 * field back, so the path has to be set again before every call. A component too long for a short
 * name is first given a guess ending in ~1; unless it is the last one, a dir batch into
 * c:\tabulon2.dir then finds the real name. The recorded batches show which components were looked
 * up.
 */
#include "listing/compressor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "exec/scratch_files.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::CoreFixture;

struct Case {
  std::string path;
  std::string short_path;
  std::vector<std::string> lookups;  // the batch lines run, in order
};

TEST(Compressor, AgainstAFixtureTree) {
  CoreFixture f;
  f.prefix.Dir("Program Files/Tools");
  f.prefix.Dir("Reports 1996");
  f.prefix.Dir("Reports 1997");
  f.prefix.Dir("old docs 1");
  f.prefix.Dir("data/quarterly reports");
  f.prefix.Dir("Apps/Viewers/Bin");
  // A final backslash leaves an empty last component, so "c:\reports 1997\" ends in two
  // backslashes while "C:\TOOLS" ends in one. It also decides the lookups: "reports 1997" is then
  // not last and is looked up, but "quarterly reports" without the backslash is last and keeps its
  // guess. "old docs 1" needs no lookup, since it has just eight letters once its blanks are
  // dropped.
  const Case cases[] = {
      {"c:\\program files\\tools\\", "c:\\progra~1\\tools\\\\",
       {"dir c:\\progra* > c:\\tabulon2.dir\r\n"}},
      {"c:\\reports 1997\\", "c:\\report~2\\\\", {"dir c:\\report* > c:\\tabulon2.dir\r\n"}},
      {"c:\\reports 1996\\", "c:\\report~1\\\\", {"dir c:\\report* > c:\\tabulon2.dir\r\n"}},
      // Capitals in the given path still find the right sibling.
      {"C:\\Reports 1997\\", "C:\\report~2\\\\", {"dir C:\\report* > c:\\tabulon2.dir\r\n"}},
      {"C:\\APPS\\VIEWERS\\BIN", "C:\\apps\\viewers\\bin\\", {}},
      {"c:\\data\\quarterly reports", "c:\\data\\quarte~1\\", {}},
      {"c:\\old docs 1\\", "c:\\olddocs1\\\\", {}},
      {"C:\\", "C:\\\\", {}},
      {"C:\\TOOLS", "C:\\tools\\", {}},
      {"", ":\\\\", {}},
      // A valid 8.3 name with an extension is its own short form.
      {"c:\\projects.old\\", "c:\\projects.old\\\\", {}},
      {"C:\\MYLONG~1.DIR\\BIN", "C:\\mylong~1.dir\\bin\\", {}},
      // Not on the disk: the guess stays.
      {"c:\\missing directory\\x\\", "c:\\missin~1\\x\\\\", {"dir c:\\missin* > c:\\tabulon2.dir\r\n"}},
  };
  for (const Case& c : cases) {
    // The records are cleared so that the batches compared below belong to this case alone.
    f.ResetRecords();
    SharedState().Current_Dir = c.path;
    ASSERT_TRUE(Compressor(f.exec).ok());
    EXPECT_EQ(SharedState().Current_Dir, c.short_path) << c.path;
    EXPECT_EQ(f.runner.batches, c.lookups) << c.path;
  }
}

// Names whose short form does not start like the guess: accents and
// characters that short names replace by "_", blanks early in the name, a
// dot, and the tenth sibling with the same first six letters.
TEST(Compressor, EveryLongNameFindsItsRealShortName) {
  CoreFixture f;
  // The first literal is split because the "e" after \xa9 would be read as another hex digit.
  const std::vector<std::string> names = {"Donn\xc3\xa9" "es 2024", "\xc3\xa9t\xc3\xa9 2024",
                                          "a+b long name", "my.long.directory"};
  for (const std::string& n : names) f.prefix.File(n + "/inside.txt", "x");
  // These twelve share their first six letters, so a plain guess of ~1 could be right for at most
  // one of the two that are tested.
  for (int i = 1; i <= 12; ++i)
    f.prefix.File("Program Files " + std::to_string(i) + "/inside.txt", "x");
  std::vector<std::string> all = names;
  all.push_back("Program Files 10");
  all.push_back("Program Files 12");
  for (const std::string& name : all) {
    f.ResetRecords();
    SharedState().Current_Dir = "c:\\" + name + "\\";
    ASSERT_TRUE(Compressor(f.exec).ok());
    std::string short_dir = SharedState().Current_Dir;
    // The final backslash makes the long name a middle component, which costs exactly one lookup.
    ASSERT_EQ(f.runner.commands.size(), 1u) << name;
    // Current_Dir ends in two backslashes here; one is cut before the file name is added.
    Result<std::string> host =
        f.prefix.drives().ToHost(short_dir.substr(0, short_dir.size() - 1) + "inside.txt");
    ASSERT_TRUE(host.ok()) << name << " -> " << short_dir;
    EXPECT_EQ(host.value(), f.prefix.c(name + "/inside.txt")) << name << " -> " << short_dir;
    EXPECT_EQ(short_dir.find(' '), std::string::npos) << short_dir;
  }
}

TEST(Compressor, DeepPathsAndOnlyLongComponentsButTheLastAreLookedUp) {
  CoreFixture f;
  std::string rel, dos = "c:", expected = "c:";
  // Levels 0, 5, 10, 15 and 20 get long names, each expected as longdi~1; the names between them,
  // such as d7, are short already and stay as they are.
  for (int i = 0; i < 25; ++i) {
    std::string name = i % 5 == 0 ? "Long Directory " + std::to_string(i) : "d" + std::to_string(i);
    rel += (rel.empty() ? "" : "/") + name;
    dos += "\\" + name;
    expected += "\\" + (i % 5 == 0 ? "longdi~1" : "d" + std::to_string(i));
  }
  f.prefix.Dir(rel + "/Last Long Component");
  SharedState().Current_Dir = dos + "\\Last Long Component";
  ASSERT_TRUE(Compressor(f.exec).ok());
  EXPECT_EQ(SharedState().Current_Dir, expected + "\\lastlo~1\\");
  // One lookup for each of the five long levels. "Last Long Component" is long too, but as the
  // last component it adds none.
  EXPECT_EQ(f.runner.commands.size(), 5u);
  Result<std::string> host = f.prefix.drives().ToHost(expected + "\\lastlo~1");
  ASSERT_TRUE(host.ok());
  EXPECT_EQ(host.value(), f.prefix.c(rel + "/Last Long Component"));
}

TEST(Compressor, UnreadableLookupListingKeepsTheGuess) {
  CoreFixture f;
  f.prefix.Dir("Reports 1996");
  f.prefix.Dir("Reports 1997");
  ASSERT_EQ(unlink(f.prefix.c("command.com").c_str()), 0);  // nothing writes the listing
  SharedState().Current_Dir = "c:\\reports 1997\\";
  ASSERT_TRUE(Compressor(f.exec).ok());
  // The table above gives report~2 for this directory when the listing can be read, so ~1 here is
  // the bare guess. Compressor still returns ok.
  EXPECT_EQ(SharedState().Current_Dir, "c:\\report~1\\\\");
}

}  // namespace
}  // namespace tabulon
