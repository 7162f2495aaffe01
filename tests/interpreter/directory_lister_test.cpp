#include "interpreter/directory_lister.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "interpreter/block.h"
#include "interpreter/error_log.h"
#include "platform/text_file.h"
#include "support/crowded_names.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// What listing one directory gave.
struct Listing {
  std::string rows;
  std::string failures;
  std::vector<std::string> subdirs;
  uint64_t sorted_in_runs = 0;
  size_t lendable_after = 0;  // what was left to borrow once it was listed
};

// Lists directory `dir` with `lister`, its stat calls through `share`
// (else one by one, here).
Listing ListWith(Lister& lister, const std::string& dir, const ShareLooks* share = nullptr) {
  Listing listing;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat self;
  if (fd < 0 || fstat(fd, &self) != 0) {
    ADD_FAILURE() << "cannot open " << dir;
    return listing;
  }
  DirectoryBlock block(SIZE_MAX, nullptr);
  ErrorLog log(&listing.failures);
  SubdirList subdirs;
  const Status read = lister.Read(fd, "C:\\DIR");
  EXPECT_TRUE(read.ok()) << read.message();
  const ShareLooks one_by_one = [](size_t count, const std::function<void(size_t)>& look, bool) {
    for (size_t i = 0; i < count; ++i) look(i);
    return false;
  };
  lister.List(fd, self, false, "C:\\DIR", share ? *share : one_by_one, &block, log, &subdirs);
  close(fd);
  block.text.Finish();
  listing.rows = block.text.memory();
  for (size_t i = 0; i < subdirs.size(); ++i)
    listing.subdirs.push_back(std::string(subdirs.names[i]) + " " +
                              std::string(subdirs.short_names[i].view()));
  listing.sorted_in_runs = lister.sorted_in_runs();
  return listing;
}

// Lists directory `dir` as "*.*" /s does, with runs of `run_bytes` in
// scratch files from `make_scratch`, borrowing from `lendable`.
Listing ListDirectory(const std::string& dir, size_t run_bytes,
                      const BlockText::ScratchMaker& make_scratch,
                      std::atomic<size_t>* lendable = nullptr) {
  Lister lister("*.*", true, run_bytes, &make_scratch, lendable);
  Listing listing = ListWith(lister, dir);
  if (lendable) listing.lendable_after = lendable->load();
  return listing;
}

// A directory of 600 crowded names (numbers past ~9, case twins, plain
// names holding "~", subdirectories, a dangling link) as "d" in `p`.
void MakeCrowdedDirectory(TempPrefix& p) {
  std::mt19937 random(1214);
  const std::vector<std::string> names = testing::CrowdedNames(
      random, 600, {"report", "REPORT", "rep", "Long name", "~1", "LongName", "longna", "longnb"},
      {"", ".txt", ".TXT", ".htm", ".html", ". t"});
  for (size_t i = 0; i < names.size(); ++i) {
    if (i % 50 == 0)
      p.Dir("d/" + names[i]);
    else
      p.File("d/" + names[i], std::string(i % 7, 'x'));
  }
  p.File("d/BACKUP~2.TXT", "1");
  // Plain names holding "~" that take a one-digit number of LONGNA's group
  // and a two-digit one of the group LONGNA and LONGNB share.
  p.File("d/LONGNA~3", "4444");
  p.File("d/longn~11", "55555");
  p.File("d/readme.txt", "22");
  p.File("d/README.TXT", "333");
  ASSERT_EQ(symlink("nowhere", p.c("d/dangling").c_str()), 0);
}

// A directory sorted in runs through scratch files lists as one read into
// memory: rows, short names (numbers past ~9, case twins, plain
// names holding "~"), subdirectories and failures. Without a scratch file,
// or with one that cannot be written, it is read into memory instead.
TEST(DirectoryLister, ADirectorySortedInRunsListsAsOneInMemory) {
  TempPrefix p;
  MakeCrowdedDirectory(p);
  const std::string dir = p.c("d");
  const BlockText::ScratchMaker temp = [] { return OpenTempScratchFile(); };
  const Listing memory = ListDirectory(dir, SIZE_MAX, temp);
  ASSERT_EQ(memory.sorted_in_runs, 0u);
  ASSERT_NE(memory.rows.find("REPORT~1"), std::string::npos);
  ASSERT_NE(memory.rows.find("REPOR~10"), std::string::npos);
  ASSERT_NE(memory.rows.find("LONGN~12"), std::string::npos);

  // In runs, the scratch files are made in this order: the entries, their
  // plain names, the runs in listing order, the names numbered past ~9.
  // The cases below refuse or break each in turn.
  int made = 0;
  const BlockText::ScratchMaker counted = [&made] {
    ++made;
    return OpenTempScratchFile();
  };
  ASSERT_EQ(ListDirectory(dir, 300, counted).rows, memory.rows);
  ASSERT_EQ(made, 4);

  // Scratch files refused from the second, the third or the fourth on.
  const BlockText::ScratchMaker once = [&made] { return made++ == 0 ? OpenTempScratchFile() : -1; };
  const BlockText::ScratchMaker twice = [&made] { return made++ < 2 ? OpenTempScratchFile() : -1; };
  const BlockText::ScratchMaker thrice = [&made] {
    return made++ < 3 ? OpenTempScratchFile() : -1;
  };
  const BlockText::ScratchMaker none = [] { return -1; };
  // Opened for reading only, so that every write fails; for writing only,
  // so that every read back fails.
  const std::string scratch = p.root() + "/scratch";
  const BlockText::ScratchMaker read_only = [&] {
    return open(scratch.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  };
  const BlockText::ScratchMaker write_only = [&] {
    return open(scratch.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  };
  const BlockText::ScratchMaker second_write_only = [&] {
    return made++ == 1 ? write_only() : OpenTempScratchFile();
  };
  const BlockText::ScratchMaker third_write_only = [&] {
    return made++ == 2 ? write_only() : OpenTempScratchFile();
  };
  const BlockText::ScratchMaker fourth_write_only = [&] {
    return made++ == 3 ? write_only() : OpenTempScratchFile();
  };
  struct Case {
    const char* name;
    size_t run_bytes;
    const BlockText::ScratchMaker* make_scratch;
    bool in_runs;
    size_t lendable = 0;  // bytes the lister may borrow
  };
  const Case cases[] = {
      {"a first run with a few hundred bytes borrowed", 300, &temp, true, 900},
      {"the whole directory in memory on what it borrowed", 300, &temp, false, 1 << 20},
      {"no scratch file after borrowing", 300, &none, false, 900},
      {"runs of one entry", 1, &temp, true},
      {"runs of a few hundred bytes", 300, &temp, true},
      {"runs of a few kilobytes", 4096, &temp, true},
      {"one run", 1 << 20, &temp, false},
      {"no scratch file", 300, &none, false},
      {"one scratch file of three", 300, &once, false},
      {"two scratch files of three", 300, &twice, false},
      {"three scratch files of four", 300, &thrice, false},
      {"runs of plain names that cannot be read back", 300, &second_write_only, false},
      {"runs of names numbered past ~9 that cannot be read back", 300, &fourth_write_only, false},
      {"a scratch file that cannot be written", 300, &read_only, false},
      {"a scratch file that cannot be read back", 300, &write_only, false},
  };
  for (const Case& c : cases) {
    made = 0;
    std::atomic<size_t> lendable{c.lendable};
    const Listing runs = ListDirectory(dir, c.run_bytes, *c.make_scratch, &lendable);
    EXPECT_EQ(runs.lendable_after, c.lendable) << c.name << ": not all given back";
    EXPECT_EQ(runs.sorted_in_runs, c.in_runs ? 1u : 0u) << c.name;
    EXPECT_EQ(runs.rows, memory.rows) << c.name;
    EXPECT_EQ(runs.failures, memory.failures) << c.name;
    EXPECT_EQ(runs.subdirs, memory.subdirs) << c.name;
  }
  // Runs in listing order that cannot be read back: the directory is a
  // failure, told.
  made = 0;
  const Listing failed = ListDirectory(dir, 300, third_write_only);
  EXPECT_EQ(failed.failures,
            "Cannot list C:\\DIR: cannot read a scratch file: Bad file descriptor\n");
  EXPECT_EQ(failed.rows.find("REPORT~1"), std::string::npos);
}

// One lister serves a thread from one directory to the next: each lists as
// with a new lister, whatever the one before left behind (runs, a whole
// directory in memory, runs that failed, scratch files refused), and
// every scratch file is closed once the next directory is read.
TEST(DirectoryLister, AListerReusedListsEachDirectoryAsANewOne) {
  TempPrefix p;
  MakeCrowdedDirectory(p);
  p.File("s/readme.txt", "1");
  p.File("s/README.TXT", "22");
  p.File("s/Long name.txt", "333");
  p.Dir("s/Folder");
  const std::string crowded = p.c("d"), small = p.c("s");
  int made = 0;
  const BlockText::ScratchMaker temp = [] { return OpenTempScratchFile(); };
  const BlockText::ScratchMaker none = [] { return -1; };
  const BlockText::ScratchMaker third_unreadable = [&] {
    return made++ == 2 ? open(p.c("scratch").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)
                       : OpenTempScratchFile();
  };
  const BlockText::ScratchMaker* current = &temp;
  const BlockText::ScratchMaker switching = [&] { return (*current)(); };
  Lister lister("*.*", true, 300, &switching);
  struct Step {
    const std::string* dir;
    const BlockText::ScratchMaker* make_scratch;
  };
  const Step steps[] = {{&crowded, &temp}, {&small, &temp},   {&crowded, &third_unreadable},
                        {&small, &temp},   {&crowded, &temp}, {&crowded, &none},
                        {&crowded, &temp}, {&small, &none},   {&crowded, &third_unreadable},
                        {&crowded, &temp}};
  const int open_at_start = testing::OpenDescriptors();
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    current = step.make_scratch;
    made = 0;
    const Listing reused = ListWith(lister, *step.dir);
    made = 0;
    const Listing fresh = ListDirectory(*step.dir, 300, *step.make_scratch);
    EXPECT_EQ(reused.rows, fresh.rows) << "step " << k;
    EXPECT_EQ(reused.failures, fresh.failures) << "step " << k;
    EXPECT_EQ(reused.subdirs, fresh.subdirs) << "step " << k;
    EXPECT_EQ(testing::OpenDescriptors(), open_at_start) << "step " << k;
  }
  // Runs of four entries: every directory with scratch files went through
  // runs, and only those without any were read into memory.
  EXPECT_EQ(lister.sorted_in_runs(), 8u);
}

// A directory listed in runs has its stat calls shared batch by batch; once
// one batch's were shared, each later batch's are shared from the start,
// not after another spell alone. Rows are the same either way.
TEST(DirectoryLister, BatchesOfADirectoryInRunsAreSharedAtOnceOnceOneWas) {
  TempPrefix p;
  for (int i = 0; i < 9000; ++i) p.File("d/file " + std::to_string(i) + ".txt", "x");
  const BlockText::ScratchMaker temp = [] { return OpenTempScratchFile(); };
  struct Case {
    bool shares;                 // what the share says it did
    std::vector<bool> at_once;   // what each batch was asked
  };
  const Case cases[] = {{true, {false, true, true}}, {false, {false, false, false}}};
  std::string rows;
  for (const Case& c : cases) {
    std::vector<bool> asked;
    const ShareLooks share = [&](size_t count, const std::function<void(size_t)>& look,
                                 bool at_once) {
      asked.push_back(at_once);
      for (size_t i = 0; i < count; ++i) look(i);
      return c.shares;
    };
    Lister lister("*.*", true, 256 << 10, &temp);  // batches of 4,096
    const Listing listing = ListWith(lister, p.c("d"), &share);
    EXPECT_EQ(listing.sorted_in_runs, 1u);
    EXPECT_EQ(asked, c.at_once) << "sharing " << c.shares;
    if (rows.empty()) rows = listing.rows;
    EXPECT_TRUE(listing.rows == rows) << "sharing " << c.shares;
  }
  EXPECT_NE(rows.find("file 8999.txt"), std::string::npos);
}

}  // namespace
}  // namespace tabulon
