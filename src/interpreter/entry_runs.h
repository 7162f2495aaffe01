#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_table.h"
#include "platform/short_names.h"
#include "platform/status.h"
#include "platform/text.h"

namespace tabulon {

// One entry of a directory as the runs keep it.
struct RunEntry {
  std::string_view name;  // holds until the next call to Next
  unsigned char type = 0;
  ShortName short_name{};  // empty when the run was written without short names
};

// The orders runs are sorted and merged in: by the bytes of the names, as
// listings show them (LessNoCase), or by a key that each entry carries
// where its short name goes, then by the bytes of the names.
enum class RunOrder { kBytes, kListing, kKeyed };

// The entries of a directory too large to hold in memory, sorted through a
// scratch file: added in runs, each sorted when it is added, and read back
// merged into the same order. Memory: one buffer per run while merging.
class EntryRuns {
 public:
  // Runs sorted in `order`, in scratch file `fd` (taken over, closed at the
  // end), which must be open for reading and writing and not for
  // appending: runs are written and read at their own offsets.
  EntryRuns(int fd, RunOrder order) : fd_(fd), order_(order) {}
  ~EntryRuns();
  EntryRuns(const EntryRuns&) = delete;
  EntryRuns& operator=(const EntryRuns&) = delete;

  // Adds the entries of `names`, with their `types` and, when given, their
  // `short_names` (both by entry; the keys, and then required, for
  // kKeyed), as one run, sorted here. False, with status() telling why,
  // when the scratch file could not take it.
  bool AddRun(const NameTable& names, const std::vector<unsigned char>& types,
              const std::vector<ShortName>* short_names);

  // Reads the runs back merged: once, after the last AddRun, then Next
  // until it returns false (at the end, or at a failure to read the
  // scratch file, which status() tells).
  void Merge();
  bool Next(RunEntry* entry);

  const Status& status() const { return status_; }

 private:
  // One run being read back: its place in the file and the record at hand.
  struct Cursor {
    uint64_t at = 0, end = 0;  // the part of the run not yet in `buffer`
    std::string buffer;        // read from the file, from `pos` on not yet used
    size_t pos = 0;
    RunEntry entry;
    // The first bytes of the entry's name, to compare by before the name
    // (folded for kListing): computed once per entry, not per comparison.
    NameKey key{std::string_view(), false};
  };

  bool Write(const std::string& bytes);
  // Makes the next record of `cursor` its entry; false at the run's end or
  // at a failure.
  bool Advance(Cursor& cursor);
  bool Before(const Cursor& a, const Cursor& b) const;
  // Moves the first cursor of the heap, whose entry has just changed, down
  // to its place.
  void SinkFirst();

  int fd_;
  const RunOrder order_;
  uint64_t size_ = 0;                                // bytes written
  std::vector<std::pair<uint64_t, uint64_t>> runs_;  // begin and end of each
  std::vector<uint32_t> sorted_;                     // the entries of the run being added, in order
  struct Keyed {
    uint64_t high, low;  // a key's bytes as two numbers
    uint32_t entry;
  };
  std::vector<Keyed> keyed_;  // for sorting by key
  std::vector<Cursor> cursors_;
  std::vector<size_t> heap_;  // cursors with an entry; the first comes first
  size_t taken_ = SIZE_MAX;   // the cursor whose entry Next gave last
  Status status_;
};

}  // namespace tabulon
