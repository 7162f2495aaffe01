#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/block.h"
#include "interpreter/directory_runs.h"
#include "interpreter/error_log.h"
#include "interpreter/listing_format.h"
#include "platform/name_table.h"
#include "platform/short_names.h"
#include "platform/status.h"

namespace tabulon {

// The subdirectories of one directory, in listing order, each by its name
// and short name.
struct SubdirList {
  NameTable names;
  std::vector<ShortName> short_names;

  size_t size() const { return names.size(); }
};

// Runs look(i) for i in 0 .. count-1, each once, on whatever threads it
// has, and returns when all are done: whether other threads took part.
// With `at_once` (the calls before were shared), shares them from the
// start.
using ShareLooks =
    std::function<bool(size_t count, const std::function<void(size_t)>& look, bool at_once)>;

// Lists one directory at a time into its block. Works out short names only
// for the entries that need one (those that match, those that could match
// by their short name, and with `recursive` the subdirectories). One lister
// serves one thread; its memory is reused from one directory to the next.
class Lister {
 public:
  // With `pattern` "*.*" (or "*"), a directory whose names take more than
  // `run_bytes` bytes (or whose entries are more than a 64th of that) is
  // sorted in runs through scratch files from `make_scratch` (not owned;
  // null for the temporary directory's), so that its memory grows only
  // with its numbering groups (and the few plain 8.3 names that hold a "~"
  // or have a case twin), not with its names; without a scratch file it is
  // read into memory whole. Past `run_bytes` it borrows from `lendable`
  // (not owned; may be null), shared with the other listers, as
  // DirectoryRuns says.
  Lister(std::string_view pattern, bool recursive, size_t run_bytes = kRunBytes,
         const BlockText::ScratchMaker* make_scratch = nullptr,
         std::atomic<size_t>* lendable = nullptr);
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  // The usual `run_bytes`.
  static constexpr size_t kRunBytes = 4 << 20;

  // Reads the open directory `fd` (kept open, owned by the caller); a
  // failure when it cannot be read. For a pattern that starts with a
  // character standing for itself, keeps only the entries that can match
  // it or share a short-name numbering with one that can. A directory
  // sorted in runs keeps a scratch file open until it is listed, or the
  // next is read.
  Status Read(int fd, const std::string& header);

  // Lists the matching entries of the directory last read from `fd`, whose
  // own status is `self` and whose header path is `header`, into *block,
  // with failures on `log`: "." and ".." first unless it is a drive's root.
  // The stat calls run through `share`. With `recursive`, its
  // subdirectories (symbolic links excepted) go to *subdirs in listing
  // order.
  void List(int fd, const struct stat& self, bool at_root, const std::string& header,
            const ShareLooks& share, DirectoryBlock* block, ErrorLog& log, SubdirList* subdirs);

  // The directories listed from runs so far.
  uint64_t sorted_in_runs() const { return sorted_in_runs_; }

 private:
  // What the stat calls found out about one entry.
  struct Looked {
    int error = 0;             // errno of the failed call, 0 when none failed
    bool type_failed = false;  // the call that told a directory from a file failed
    bool is_subdir = false;    // a directory (not a link to one)
    bool is_dir = false;       // listed as a directory
    bool is_regular = false;
    uint64_t size = 0;
    time_t mtime = 0;
  };

  // Lists the entries of a directory read in runs, in listing order,
  // kListedAtOnce at a time.
  void ListRuns(const ShareLooks& share, ErrorLog& log, SubdirList* subdirs);
  // The rows of "." and "..", unless at a drive's root.
  void ListDots(const struct stat& self, bool at_root, ErrorLog& log);
  // The rows and subdirectories of items_, whose stat calls are done.
  void ListItems(ErrorLog& log, SubdirList* subdirs);
  // Writes one row into the block and counts it, with the directory's
  // header before the first.
  void Row(std::string_view short_name, std::string_view long_name, bool is_dir, bool is_regular,
           uint64_t size, time_t mtime);
  // Works out which entries match, and the short names of those that need
  // one.
  void NameShortNames();
  const ShortName& ShortNameOfEntry(uint32_t i) const;
  // The entries to look at, in listing order: those listed, and with
  // `with_subdirs` those that may be subdirectories to walk.
  void ChooseItems(bool with_subdirs);
  // Gives back the memory of a directory of more than a few thousand
  // entries or a quarter megabyte of names, one sorted in runs (whose
  // tables grew to a run's size) or one that borrowed memory (which then
  // goes back), so that the many listers of a walk do not each keep that
  // much.
  void ReleaseLargeDirectory(bool in_runs);
  // Looks at entry `i` (its stat calls); runs on any thread and touches
  // looked_[i] alone.
  void LookAt(uint32_t i);

  std::string pattern_;
  bool match_all_;
  bool recursive_;
  // The first character of the short names of the entries a pattern can
  // list, when only those entries need to be read; 0 when all do.
  char initial_ = 0;
  RowFormatter formatter_;
  std::string row_;

  // The directory being listed, reused from one directory to the next.
  int fd_ = -1;
  DirectoryBlock* block_ = nullptr;
  const std::string* header_ = nullptr;
  bool any_row_ = false;
  uint64_t sorted_in_runs_ = 0;
  NameTable names_;
  std::vector<unsigned char> types_;
  std::vector<ShortName> short_names_;  // per entry, or per wanted_ entry with a pattern
  std::vector<uint8_t> matched_;
  std::vector<uint32_t> wanted_;
  std::vector<uint32_t> items_;  // the entries to look at, in listing order
  std::vector<Looked> looked_;   // per entry
  // A directory too large for memory, read in runs; uses the tables above.
  DirectoryRuns runs_;
};

}  // namespace tabulon
