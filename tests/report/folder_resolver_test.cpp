// Folder paths of a listing resolve to the host folders they name, through
// the long names the listing's own rows told where they hold, and by reading
// the folder where they do not.
#include "report/folder_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

struct Told {
  const char* dos_dir;
  const char* short_name;
  const char* long_name;
};

TEST(FolderResolver, TakesTheToldLongNameOnlyWhereItIsAFolder) {
  TempPrefix p;
  p.File("t/real name/in.txt", "x");
  p.File("t/Quarterly Report/in.txt", "x");
  p.File("t/a file", "x");
  p.File("t/what?/in.txt", "x");
  struct Case {
    const char* name;
    std::vector<Told> told;
    const char* dos_dir;
    const char* host;  // under drive C; "" for a failure
  };
  const Case cases[] = {
      // A short name that reading the folder would never give: only the
      // told name can have found it.
      {"told", {{"C:\\T", "ODDNA~1", "real name"}}, "C:\\T\\ODDNA~1", "t/real name"},
      {"told at the root",
       {{"C:\\", "T", "t"}, {"C:\\T", "ODDNA~1", "real name"}},
       "C:\\T\\ODDNA~1\\",
       "t/real name"},
      // A told name that is no folder there is not taken: the folder is read.
      {"told name gone",
       {{"C:\\T", "QUARTE~1", "Quarterly Report (old)"}},
       "C:\\T\\QUARTE~1",
       "t/Quarterly Report"},
      {"told name a file", {{"C:\\T", "ODDNA~1", "a file"}}, "C:\\T\\ODDNA~1", ""},
      // A "?" may be a character the listing could not show.
      {"told name with ?", {{"C:\\T", "ODDNA~1", "what?"}}, "C:\\T\\ODDNA~1", ""},
      {"nothing told", {}, "C:\\T\\QUARTE~1", "t/Quarterly Report"},
      // Told of another folder, then of one beside it: the first is dropped.
      {"told of a folder left",
       {{"C:\\T", "ODDNA~1", "real name"}, {"C:\\U", "X", "x"}},
       "C:\\T\\ODDNA~1",
       ""},
  };
  for (const Case& c : cases) {
    FolderResolver resolver(p.drives());
    for (const Told& told : c.told) resolver.Learn(told.dos_dir, told.short_name, told.long_name);
    const Result<std::string> host = resolver.Resolve(c.dos_dir);
    if (*c.host == '\0') {
      EXPECT_FALSE(host.ok()) << c.name << ": " << (host.ok() ? host.value() : "");
    } else {
      ASSERT_TRUE(host.ok()) << c.name << ": " << host.status().message();
      EXPECT_EQ(host.value(), p.c(c.host)) << c.name;
    }
  }
}

}  // namespace
}  // namespace tabulon
