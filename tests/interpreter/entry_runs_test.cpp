#include "interpreter/entry_runs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text.h"
#include "platform/text_file.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// One record as the test knows it.
struct Record {
  std::string name;
  unsigned char type;
  std::string short_name;
};

// `count` distinct names of 1 to 255 bytes in mixed case (so that the
// orders differ), each with a type and a short name of up to 15 bytes, of
// a few kinds only (so that many records share one, as keys). A third
// start with the same 16 bytes in either case and differ only after them,
// if at all, as a backup's copies do.
std::vector<Record> MakeRecords(std::mt19937& random, size_t count) {
  std::set<std::string> seen;
  std::vector<Record> records;
  const std::string letters = "aAbBzZ~ .\xe9_1";
  while (records.size() < count) {
    std::string name(1 + random() % 255, 'x');
    for (char& c : name) c = letters[random() % letters.size()];
    if (random() % 3 == 0) {
      std::string common = "Backup copy of a";
      for (char& c : common)
        if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      name = common + name.substr(0, random() % 4);
    }
    if (name == "." || name == ".." || !seen.insert(name).second) continue;
    records.push_back({name, static_cast<unsigned char>(random() % 16),
                       std::string(random() % 16, static_cast<char>('A' + random() % 3))});
  }
  return records;
}

// Writes `records` as `parts` runs, and reads them back merged; the
// records in the order they came.
std::vector<Record> RoundTrip(EntryRuns& runs, const std::vector<Record>& records, size_t parts) {
  for (size_t part = 0; part < parts; ++part) {
    NameTable names;
    std::vector<unsigned char> types;
    std::vector<ShortName> shorts;
    for (size_t i = part; i < records.size(); i += parts) {
      names.Add(records[i].name);
      types.push_back(records[i].type);
      shorts.emplace_back().Assign(records[i].short_name);
    }
    if (!runs.AddRun(names, types, &shorts)) return {};
  }
  std::vector<Record> merged;
  runs.Merge();
  RunEntry entry;
  while (runs.Next(&entry))
    merged.push_back({std::string(entry.name), entry.type, std::string(entry.short_name.view())});
  return merged;
}

// Runs of names up to 255 bytes long, many times what one read or one
// write of the scratch file takes, come back merged in each order,
// whether there is one run or a run for every record.
TEST(EntryRuns, RunsComeBackMergedInEachOrder) {
  std::mt19937 random(1215);
  const std::vector<Record> records = MakeRecords(random, 3000);
  struct Order {
    RunOrder order;
    const char* name;
    bool (*before)(const Record& a, const Record& b);
  };
  const Order orders[] = {
      {RunOrder::kBytes, "by bytes",
       [](const Record& a, const Record& b) { return a.name < b.name; }},
      {RunOrder::kListing, "in listing order",
       [](const Record& a, const Record& b) { return LessNoCase(a.name, b.name); }},
      {RunOrder::kKeyed, "by key, then bytes",
       [](const Record& a, const Record& b) {
         return std::tie(a.short_name, a.name) < std::tie(b.short_name, b.name);
       }},
  };
  for (const Order& o : orders) {
    const RunOrder order = o.order;
    std::vector<Record> want = records;
    std::sort(want.begin(), want.end(), o.before);
    for (size_t parts : {size_t{1}, size_t{7}, records.size()}) {
      SCOPED_TRACE(std::to_string(parts) + " runs, " + o.name);
      EntryRuns runs(OpenTempScratchFile(), order);
      const std::vector<Record> got = RoundTrip(runs, records, parts);
      EXPECT_TRUE(runs.status().ok()) << runs.status().message();
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].name, want[i].name) << i;
        ASSERT_EQ(got[i].type, want[i].type) << i;
        ASSERT_EQ(got[i].short_name, want[i].short_name) << i;
      }
    }
  }
}

// A scratch file that cannot be written fails the run; one that cannot be
// read back ends the merge with a failure, never with fewer entries and no
// word of it.
TEST(EntryRuns, AScratchFileThatFailsIsAFailure) {
  TempPrefix p;
  std::mt19937 random(1216);
  const std::vector<Record> records = MakeRecords(random, 400);
  const std::string path = p.root() + "/scratch";
  struct Case {
    const char* name;
    int flags;
    bool added;
  };
  const Case cases[] = {{"read only", O_RDONLY | O_CREAT, false},
                        {"write only", O_WRONLY | O_CREAT, true}};
  for (const Case& c : cases) {
    EntryRuns runs(open(path.c_str(), c.flags | O_CLOEXEC, 0600), RunOrder::kBytes);
    const std::vector<Record> got = RoundTrip(runs, records, 3);
    EXPECT_TRUE(got.empty()) << c.name;
    EXPECT_FALSE(runs.status().ok()) << c.name;
    EXPECT_NE(runs.status().message().find(c.added ? "cannot read a scratch file"
                                                   : "cannot write a scratch file"),
              std::string::npos)
        << c.name << ": " << runs.status().message();
  }
}

}  // namespace
}  // namespace tabulon
