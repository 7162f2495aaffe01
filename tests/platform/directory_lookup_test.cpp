/*
 * Checks how one path component is matched to an entry of a real directory: by exact name, by name
 * without regard to case, or by numbered short name. The tests fill temporary directories and
 * compute the expected short names with ShortNames over the whole list, because a number depends
 * on the other entries. The same questions then go to a DirectoryLookup on its first use, to one
 * used many times, and to the free functions that take a directory path, and the answers must
 * agree.
 */
#include "platform/directory_lookup.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>

#include "platform/short_names.h"
#include "support/crowded_names.h"

namespace tabulon {
namespace {

// Called by nftw for each entry; a result other than 0 stops the walk, so a failed remove leaves
// the rest in place.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name into this array, so it cannot be a constant string. If it
    // fails, path_ stays empty and the destructor removes nothing.
    char templ[] = "/tmp/tabulon-lookup-XXXXXX";
    if (mkdtemp(templ)) path_ = templ;
  }
  ~TempDir() {
    // FTW_DEPTH visits the contents before their directory, which remove could not delete while it
    // is full. FTW_PHYS keeps the walk from following symbolic links out of the tree. At most 16
    // directories are held open.
    if (!path_.empty()) nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }
  void File(const std::string& name) const {
    // Without O_EXCL a name that exists already is simply opened. A failed ASSERT_GE leaves this
    // method only; the calling test goes on.
    const int fd = open((path_ + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }

 private:
  std::string path_;
};

// Distinct names crowding a few stems (see CrowdedNames).
std::vector<std::string> CrowdedNames(std::mt19937& random, size_t size) {
  // The stems repeat each other in other cases, and "~1" and "LONGNA~1" already look like short
  // names, so that all three ways of matching compete.
  return testing::CrowdedNames(random, size,
                               {"report", "REPORT", "rep", "a", "Long name", ".x", "~1",
                                "LONGNA~1", "abc"},
                               {"", ".txt", ".TXT", ".htm", ".html", ". t"});
}

// The entry that `component` names, straight from the rules: the exact
// name, else the first in byte order of the names equal to it but for the
// case of A-Z, else the entry whose numbered short name it is.
std::optional<std::string> Expected(const std::vector<std::string>& names,
                                    const std::vector<std::string>& shorts,
                                    const std::string& component) {
  // An exact name wins even when a match without regard to case came earlier, so the latter is
  // only remembered while the scan goes on. With "Report" and "REPORT" present, "report" gives
  // "REPORT", the first in byte order.
  std::optional<std::string> best;
  for (const std::string& name : names) {
    if (name == component) return name;
    if (EqualNoCase(name, component) && (!best || name < *best)) best = name;
  }
  if (best) return best;
  // Reached only when no entry matched by its own name. An entry whose short name is just its name
  // in capitals is passed over, as the loop above has compared it already.
  for (size_t i = 0; i < names.size(); ++i)
    if (shorts[i] != UpperAscii(names[i]) && shorts[i] == UpperAscii(component)) return names[i];
  return std::nullopt;
}

TEST(DirectoryLookup, FindsWhatTheRulesSayBeforeAndAfterIndexing) {
  // The fixed seed repeats the same number sequence in each run, so the round named in a failure
  // can be found again.
  std::mt19937 random(4242);
  for (int round = 0; round < 6; ++round) {
    TempDir dir;
    // Between 40 and 299 names.
    const std::vector<std::string> names = CrowdedNames(random, 40 + random() % 260);
    for (const std::string& name : names) dir.File(name);
    const std::vector<std::string> shorts = ShortNames(names);

    std::vector<std::string> queries = {"nothing", "nothing~1", "REPORT~99", "~", "abc~"};
    for (size_t i = 0; i < names.size(); ++i)
      for (const std::string& q : {names[i], UpperAscii(names[i]), LowerAscii(names[i]),
                                   shorts[i], LowerAscii(shorts[i])})
        queries.push_back(q);

    // pristine is read once and only copied, not searched. A new copy per query shows the
    // behaviour of a first lookup, while indexed keeps its state through all the queries.
    // Searching pristine itself would blur that difference.
    DirectoryLookup pristine;
    ASSERT_TRUE(pristine.Read(dir.path()).ok());
    ASSERT_EQ(pristine.names().size(), names.size());
    DirectoryLookup indexed = pristine;  // indexed after its first lookups
    for (const std::string& q : queries) {
      // LookUpComponent reports "no such entry" as an empty string, which is why a missing answer
      // is turned into "" for it, while Find returns kNone.
      const std::optional<std::string> want = Expected(names, shorts, q);
      // Read afresh for the one lookup, keeping only what may decide it.
      EXPECT_EQ(LookUpComponent(dir.path(), q), want.value_or("")) << q << " in round " << round;
      DirectoryLookup linear = pristine;  // each lookup its first
      for (DirectoryLookup* lookup : {&linear, &indexed}) {
        // The result is an index into the lookup's own names, whose order need not be that of
        // `names`, so the names are compared and not the numbers.
        const size_t found = lookup->Find(q);
        if (!want) {
          EXPECT_EQ(found, DirectoryLookup::kNone) << q << " in round " << round;
        } else {
          ASSERT_NE(found, DirectoryLookup::kNone) << q << " in round " << round;
          EXPECT_EQ(lookup->names()[found], *want) << q << " in round " << round;
        }
      }
    }
    // Every seventh name is tried: 6 of 40, or 43 of 299.
    for (size_t i = 0; i < names.size(); i += 7) {
      DirectoryLookup linear = pristine;
      for (DirectoryLookup* lookup : {&linear, &indexed}) {
        const size_t at = lookup->IndexOf(names[i]);
        ASSERT_NE(at, DirectoryLookup::kNone) << names[i];
        EXPECT_EQ(lookup->ShortNameOf(at), shorts[i]) << names[i] << " in round " << round;
      }
    }
    EXPECT_EQ(indexed.IndexOf("nothing"), DirectoryLookup::kNone);
  }
}

TEST(DirectoryLookup, ShortNamesOfSingleEntriesInALargeDirectory) {
  TempDir dir;
  std::vector<std::string> names = {"abc", "ABC", "Big", "x.txt", "LONGNA~1.TXT", "Longname two",
                                    "readme.txt", "README.TXT", "sub", "q~1"};
  // The fillers make the directory large; only the ten names before them are queried below.
  for (int i = 0; i < 400; ++i) names.push_back("filler number " + std::to_string(i) + ".txt");
  for (const std::string& name : names) dir.File(name);
  const std::vector<std::string> shorts = ShortNames(names);
  // First with nothing kept (plain names by their spellings), then with the
  // directory's names kept.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      ASSERT_TRUE(SharedLookup(dir.path()).ok());
    }
    for (size_t i = 0; i < 10; ++i) {
      Result<std::string> got = ShortNameIn(dir.path(), names[i]);
      ASSERT_TRUE(got.ok()) << names[i] << ": " << got.message();
      EXPECT_EQ(got.value(), shorts[i]) << names[i] << " in pass " << pass;
    }
    // "Abc" counts as missing although "abc" and "ABC" are there: ShortNameIn wants the exact
    // name.
    for (const char* missing : {"Abc", "nothing", "nothing.txt"}) {
      Result<std::string> got = ShortNameIn(dir.path(), missing);
      EXPECT_FALSE(got.ok()) << missing;
      EXPECT_EQ(got.status().error(), ENOENT) << missing;
    }
  }
  // A missing directory is an error as well, but its code is not fixed here.
  Result<std::string> gone = ShortNameIn(dir.path() + "/no such folder", "abc");
  EXPECT_FALSE(gone.ok());
}

TEST(DirectoryLookup, AnswersFollowTheDirectoryWhenItChanges) {
  TempDir dir;
  dir.File("Read Me.txt");
  EXPECT_EQ(LookUpComponent(dir.path(), "readme~1.txt"), "Read Me.txt");
  EXPECT_EQ(LookUpComponent(dir.path(), "README~1.TXT"), "Read Me.txt");
  EXPECT_EQ(LookUpComponent(dir.path(), "readme~2.txt"), "");
  // A new entry first in byte order takes the first number.
  ASSERT_EQ(mkdir((dir.path() + "/Read Me 0.txt").c_str(), 0755), 0);
  // A blank sorts before a dot, so "Read Me 0.txt" comes ahead of "Read Me.txt" and pushes it to
  // ~2. An answer kept from before the change would be wrong for both queries. The new entry is a
  // directory, which is numbered together with the files.
  EXPECT_EQ(LookUpComponent(dir.path(), "readme~1.txt"), "Read Me 0.txt");
  EXPECT_EQ(LookUpComponent(dir.path(), "readme~2.txt"), "Read Me.txt");
  // A directory that does not exist gives the same empty answer as a name that is not found.
  EXPECT_EQ(LookUpComponent(dir.path() + "/missing", "x"), "");
}

}  // namespace
}  // namespace tabulon
