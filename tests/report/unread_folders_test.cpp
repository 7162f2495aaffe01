#include "report/unread_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/directory.h"
#include "support/core_fixture.h"

namespace tabulon::testing {
namespace {

using UnreadFolders = CoreTest;

TEST_F(UnreadFolders, NamedByTheirLongPathsAFewAtATime) {
  const std::vector<std::string> names = {
      "My Secret Documents 1996", "Ünïcödé privat", "locked 1", "locked 2", "locked 3", "locked 4"};
  for (const std::string& name : names) prefix.Dir("Partial2/" + name);
  Result<std::vector<DirectoryEntry>> entries = ReadDirectory(prefix.c("Partial2"));
  ASSERT_TRUE(entries.ok());
  auto short_of = [&](const std::string& name) {
    for (const DirectoryEntry& e : entries.value())
      if (e.name == name) return e.short_name;
    return std::string("?");
  };
  auto denied = [](const std::string& path) { return "Access denied - " + path + "\n"; };
  const std::string secret = "C:\\PARTIAL2\\" + short_of(names[0]);
  const std::string unicode = "C:\\PARTIAL2\\" + short_of(names[1]);
  ASSERT_NE(secret, "C:\\PARTIAL2\\My Secret Documents 1996");  // it is a short name
  const std::string header = "The inventory is complete except for ";

  struct Case {
    const char* what;
    std::string error_head;
    long error_lines;
    std::string text;
  };
  std::string six;
  for (const std::string& name : names) six += denied("C:\\PARTIAL2\\" + short_of(name));
  const std::vector<Case> cases = {
      {"one", denied(secret), 1,
       header + "1 folder that could not be read:\rc:\\Partial2\\My Secret Documents 1996"},
      {"two, CR LF", "Access denied - " + secret + "\r\n" + "Access denied - " + unicode + "\r\n",
       2,
       header + "2 folders that could not be read:\rc:\\Partial2\\My Secret Documents 1996"
                "\rc:\\Partial2\\Ünïcödé privat"},
      {"more than five: five named, the rest counted, also past the head", six, 150,
       header + "150 folders that could not be read:\rc:\\Partial2\\My Secret Documents 1996"
                "\rc:\\Partial2\\Ünïcödé privat\rc:\\Partial2\\locked 1\rc:\\Partial2\\locked 2"
                "\rc:\\Partial2\\locked 3\rand 145 more."},
      {"gone since: the interpreter's path stays", denied("C:\\PARTIAL2\\GONE~1"), 1,
       header + "1 folder that could not be read:\rC:\\PARTIAL2\\GONE~1"},
      {"other lines are not folders", "Cannot read C:\\X: I/O error\n" + denied(secret), 2,
       header + "2 folders that could not be read:\rc:\\Partial2\\My Secret Documents 1996"
                "\rand 1 more."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnreadFoldersWarning(prefix.drives(), c.error_head, c.error_lines), c.text);
  }
}

}  // namespace
}  // namespace tabulon::testing
