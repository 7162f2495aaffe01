#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/listing_format.h"
#include "interpreter/stat_pool.h"
#include "platform/name_table.h"
#include "platform/short_names.h"
#include "platform/status.h"

namespace tabulon {

class FileWriter;

// The messages of one `dir` run, each one line on the error stream with
// control characters shown as "?", and the exit status its failures add up
// to.
class ErrorLog {
 public:
  explicit ErrorLog(std::ostream& err) : err_(&err) {}

  // Writes the lines from now on to `err` (not owned) instead.
  void SetStream(std::ostream& err) { err_ = &err; }
  // Adds the exit status of failures told elsewhere.
  void AddStatus(int status);

  // A failure: kExitUnreadable or kExitFailed.
  void Fail(int status, std::string_view line);
  // A message that is an answer, not a failure ("File not found").
  void Say(std::string_view line);
  // Reports entry `name` of directory `dir` that could not be looked at,
  // with the error `error`; an entry that has gone since its directory was
  // read (ENOENT) is no failure, it is simply not there to list. A
  // permission error means the directory may be read but not searched: it
  // counts as a directory that could not be read (DirectoryDenied).
  void EntryUnreadable(const std::string& dir, std::string_view name, int error);
  // Names directory `dir` once as "Access denied - DIR" (status 2), however
  // many of its entries were denied.
  void DirectoryDenied(const std::string& dir);
  int status() const { return status_; }

 private:
  std::ostream* err_;
  int status_ = 0;
  std::string last_denied_;
};

// The header-style path of entry `name` of the directory whose header path
// is `dir` ("C:\" at a root, "C:\TREE" below it).
std::string EntryPath(const std::string& dir, std::string_view name);

// The subdirectories of one directory still to be walked, in listing
// order, each by its name and short name.
struct SubdirList {
  NameTable names;
  std::vector<ShortName> short_names;
  size_t next = 0;  // the first not yet walked

  bool done() const { return next >= names.size(); }
  // Empties the list for the next directory, keeping its memory.
  void Clear() {
    names.Clear();
    short_names.clear();
    next = 0;
  }
  // Empties the list and gives its memory back.
  void Release() {
    names.Release();
    std::vector<ShortName>().swap(short_names);
    next = 0;
  }
};

// Writes the rows of one directory at a time, and the lines around them.
// Works out short names only for the entries that need one (those that
// match, those that could match by their short name, and with `recursive`
// the subdirectories), and shares the stat calls of a directory with the
// threads of a StatPool while it writes the rows in order.
class Lister {
 public:
  // Writes to `out` and tells failures on `log` (neither owned). The lines
  // naming the volume, `volume` and the serial number, come before the
  // first directory header. The entries of a directory are looked at by
  // `threads` threads (the calling one included), those of directories of
  // fewer than `min_shared` entries, and of the one that holds `out`'s
  // file, by the calling thread alone.
  Lister(std::string_view pattern, bool recursive, FileWriter& out, ErrorLog& log,
         std::string volume, unsigned threads, size_t min_shared = kMinSharedDirectory);

  // Directories below this many entries are not worth sharing by default.
  static constexpr size_t kMinSharedDirectory = 8;

  // Writes to `out` and tells failures on `log` from now on; the volume
  // lines come before the next directory header when `volume_due`.
  void SetSinks(FileWriter& out, ErrorLog& log, bool volume_due);
  // True while the volume lines have not been written since SetSinks.
  bool volume_due() const { return volume_due_; }
  // Writes the lines naming the volume to `out`.
  void WriteVolume(FileWriter& out) const;
  // True while the current output can still be written.
  bool writable() const;
  // Adds what `other`, which listed other parts of the same run, matched
  // and counted to this lister's totals, for Finish.
  void AddTotalsOf(const Lister& other);

  // Reads the open directory `fd` (kept open, owned by the caller) into the
  // lister; a failure when it cannot be read. For a pattern that starts with
  // a character standing for itself, keeps only the entries that can match
  // it or share a short-name numbering with one that can.
  Status Read(int fd, const std::string& header);

  // Lists the matching entries of the directory last read from `fd`, whose
  // own status is `self` and whose header path is `header`; "." and ".."
  // first unless it is a drive's root. When `subdirs` is given, its
  // subdirectories (symbolic links excepted) go there in listing order.
  void List(int fd, const struct stat& self, bool at_root, const std::string& header,
            SubdirList* subdirs);

  // The lines after the last directory: "File not found" when nothing
  // matched, else with `recursive` the totals of the whole run.
  void Finish();

 private:
  struct Totals {
    uint64_t rows = 0, files = 0, bytes = 0;
  };
  // What the stat calls found out about one entry.
  struct Looked {
    int error = 0;            // errno of the failed call, 0 when none failed
    bool type_failed = false; // the call that told a directory from a file failed
    bool is_subdir = false;   // a directory (not a link to one)
    bool is_dir = false;      // listed as a directory
    bool is_regular = false;
    uint64_t size = 0;
    time_t mtime = 0;
  };
  class StatBatch;
  class EarlyLooks;

  // Works out which entries match, and the short names of those that need
  // one.
  void NameShortNames();
  // The short name of entry `i`, one of those NameShortNames worked out.
  const ShortName& ShortNameOfEntry(uint32_t i) const;
  // The entries to look at, in listing order: those listed, and with
  // `with_subdirs` those that may be subdirectories to walk.
  void ChooseItems(bool with_subdirs);
  // Gives back the memory of a directory far larger than the next ones.
  void ReleaseLargeDirectory();
  // Looks at entry `i` (its stat calls); runs on any thread and touches
  // looked_[i] alone.
  void LookAt(uint32_t i);
  // Reports, lists and notes item `item` once it has been looked at.
  void Emit(size_t item, const std::string& header, Totals* totals, SubdirList* subdirs);
  // Writes the row of a matching item; false when it could not be read.
  bool EmitRow(size_t item, const std::string& header, Totals* totals);
  // Adds a subdirectory item to the ones still to walk.
  void NoteSubdir(size_t item, SubdirList* subdirs);
  void ListDots(int fd, const struct stat& self, const std::string& header, Totals* totals);
  void WriteRow(std::string_view short_name, std::string_view long_name, bool is_dir,
                bool is_regular, uint64_t size, time_t mtime, const std::string& header,
                Totals* totals);
  void WriteHeader(const std::string& header);
  static std::string SummaryLine(uint64_t files, uint64_t bytes);

  std::string pattern_;
  bool match_all_;
  bool recursive_;
  // The first character of the short names of the entries a pattern can
  // list, when only those entries need to be read; 0 when all do.
  char initial_ = 0;
  FileWriter* out_;
  ErrorLog* log_;
  std::string volume_;
  bool volume_due_ = true;
  StatPool pool_;
  RowFormatter formatter_;
  std::string row_;
  bool matched_any_ = false;
  uint64_t total_files_ = 0, total_bytes_ = 0;

  // The directory being listed, reused from one directory to the next.
  int fd_ = -1;
  NameTable names_;
  std::vector<unsigned char> types_;
  std::vector<ShortName> short_names_;  // per entry, or per wanted_ entry with a pattern
  std::vector<uint8_t> matched_;
  std::vector<uint32_t> wanted_;
  std::vector<uint32_t> items_;  // the entries to look at, in listing order
  std::vector<Looked> looked_;   // per entry
  // The directory that holds the listing being written, when it is known.
  bool out_dir_known_ = false;
  dev_t out_dir_dev_ = 0;
  ino_t out_dir_ino_ = 0;
  uint32_t looked_early_ = 0;    // entries 0 .. looked_early_-1 are looked at already
};

}  // namespace tabulon
