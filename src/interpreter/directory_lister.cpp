#include "interpreter/directory_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "interpreter/dir_command.h"
#include "interpreter/exit_status.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/wildcard.h"

namespace tabulon {
namespace {

// Entries from which a directory is read whole for a pattern (see
// Lister::Read): below this count no number runs to seven digits.
constexpr size_t kWholeDirectoryEntries = 999999;

// Entries from which a directory whose every entry is listed has its stat
// calls started before its short names and its order are worked out.
constexpr size_t kEarlyLookEntries = 4096;

}  // namespace

std::string EntryPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.back() != '\\') path.push_back('\\');
  path.append(name);
  return path;
}

void ErrorLog::Fail(int status, std::string_view line) {
  Say(line);
  status_ = CombineExit(status_, status);
}

void ErrorLog::Say(std::string_view line) { *err_ << ShowControlCharacters(line) << "\n"; }

void ErrorLog::AddStatus(int status) { status_ = CombineExit(status_, status); }

void ErrorLog::EntryUnreadable(const std::string& dir, std::string_view name, int error) {
  if (error == ENOENT) return;
  if (error == EACCES || error == EPERM) {
    DirectoryDenied(dir);
    return;
  }
  Fail(kExitFailed, ErrnoMessage("Cannot read " + EntryPath(dir, name), error));
}

void ErrorLog::DirectoryDenied(const std::string& dir) {
  if (dir == last_denied_) return;
  last_denied_ = dir;
  Fail(kExitUnreadable, std::string(kAccessDenied) + dir);
}

// The stat calls of one directory, on the pool's threads, and the rows
// written in order as they come in.
class Lister::StatBatch : public StatPool::Batch {
 public:
  StatBatch(Lister& lister, const std::string& header, Totals* totals, SubdirList* subdirs)
      : lister_(lister), header_(header), totals_(totals), subdirs_(subdirs) {}
  void Do(size_t item) override {
    const uint32_t i = lister_.items_[item];
    if (i >= lister_.looked_early_) lister_.LookAt(i);
  }
  void Ready(size_t begin, size_t end) override {
    for (size_t item = begin; item < end; ++item) lister_.Emit(item, header_, totals_, subdirs_);
  }

 private:
  Lister& lister_;
  const std::string& header_;
  Totals* totals_;
  SubdirList* subdirs_;
};

// The stat calls of the entries of a directory in the order their names
// were read, before the listing order is known.
class Lister::EarlyLooks : public StatPool::Batch {
 public:
  explicit EarlyLooks(Lister& lister) : lister_(lister) {}
  void Do(size_t entry) override { lister_.LookAt(static_cast<uint32_t>(entry)); }
  void Ready(size_t, size_t) override {}

 private:
  Lister& lister_;
};

Lister::Lister(std::string_view pattern, bool recursive, FileWriter& out, ErrorLog& log,
               std::string volume, unsigned threads, size_t min_shared)
    : pattern_(pattern),
      match_all_(pattern == "*.*" || pattern == "*"),
      recursive_(recursive),
      out_(&out),
      log_(&log),
      volume_(std::move(volume)),
      pool_(threads, min_shared) {
  struct stat st;
  if (stat(HostDirectoryOf(out.name()).c_str(), &st) == 0) {
    out_dir_known_ = true;
    out_dir_dev_ = st.st_dev;
    out_dir_ino_ = st.st_ino;
  }
  // A pattern that starts with a character standing for itself (no "*",
  // "?" or "~", no blank or dot that short names leave out) matches only
  // names, long or short, whose short names start with that character as
  // short names write it; only those entries, and those numbered with them
  // (a kept base starts with the same character), are needed.
  const char first = pattern_.empty() ? '*' : pattern_[0];
  if (!match_all_ && !recursive_ && first != '*' && first != '?' && first != '~' &&
      first != ' ' && first != '.')
    initial_ = ShortNameInitial(std::string_view(&first, 1));
}

void Lister::SetSinks(FileWriter& out, ErrorLog& log, bool volume_due) {
  out_ = &out;
  log_ = &log;
  volume_due_ = volume_due;
}

void Lister::WriteVolume(FileWriter& out) const {
  out.WriteLine(volume_);
  out.WriteLine(" Volume Serial Number is 1A2B-3C4D");
}

bool Lister::writable() const { return out_->status().ok(); }

void Lister::AddTotalsOf(const Lister& other) {
  matched_any_ = matched_any_ || other.matched_any_;
  total_files_ += other.total_files_;
  total_bytes_ += other.total_bytes_;
}

Status Lister::Read(int fd, const std::string& header) {
  if (initial_ == 0) return ReadNamesFd(fd, header, &names_, &types_);
  names_.Clear();
  types_.clear();
  size_t seen = 0;
  bool added = true;
  Status s = VisitNamesFd(fd, header, [&](std::string_view name, unsigned char type) {
    ++seen;
    // An entry of unknown type is looked at whatever its name.
    if (type != DT_UNKNOWN && ShortNameInitial(name) != initial_) return;
    added = added && names_.Add(name);
    types_.push_back(type);
  });
  if (!s.ok()) return s;
  // Numbers of seven digits and more, whose base is cut to nothing, take
  // a million entries; a directory that large is read whole.
  if (!added || seen >= kWholeDirectoryEntries) return ReadNamesFd(fd, header, &names_, &types_);
  return Status::Ok();
}

void Lister::NameShortNames() {
  const size_t n = names_.size();
  matched_.assign(n, 0);
  if (match_all_) {
    short_names_.resize(n);
    ShortNames(names_, short_names_.data());
    matched_.assign(n, 1);
    return;
  }
  // An entry matches by its long name, or by a short name that only the
  // entries worth a closer look need worked out.
  wanted_.clear();
  for (size_t i = 0; i < n; ++i) {
    const std::string_view name = names_[i];
    matched_[i] = WildcardMatch(pattern_, name);
    if (matched_[i] || NumberedNameCanMatch(name, pattern_) ||
        (recursive_ && (types_[i] == DT_DIR || types_[i] == DT_UNKNOWN)))
      wanted_.push_back(static_cast<uint32_t>(i));
  }
  short_names_.resize(wanted_.size());
  WantedShortNames(names_, wanted_, short_names_.data());
  for (size_t k = 0; k < wanted_.size(); ++k)
    if (!matched_[wanted_[k]]) matched_[wanted_[k]] = WildcardMatch(pattern_, short_names_[k].view());
}

const ShortName& Lister::ShortNameOfEntry(uint32_t i) const {
  if (match_all_) return short_names_[i];
  return short_names_[static_cast<size_t>(std::lower_bound(wanted_.begin(), wanted_.end(), i) -
                                          wanted_.begin())];
}

void Lister::List(int fd, const struct stat& self, bool at_root, const std::string& header,
                  SubdirList* subdirs) {
  fd_ = fd;
  looked_.assign(names_.size(), Looked());
  // The folder that holds the listing has every entry looked at before its
  // first row is written, as one thread does, so that the listing's own
  // row shows the same size however many threads there are.
  const bool holds_output =
      out_dir_known_ && self.st_dev == out_dir_dev_ && self.st_ino == out_dir_ino_;
  // In a large directory listed whole, the helpers start on the stat calls
  // while this thread works out the short names and the order.
  const bool early = !holds_output && match_all_ && pool_.helpers() > 0 &&
                     names_.size() >= kEarlyLookEntries;
  EarlyLooks early_looks(*this);
  if (early) pool_.Start(early_looks, names_.size());
  NameShortNames();
  ChooseItems(subdirs != nullptr);
  // The entries the helpers have not come to yet are looked at in listing
  // order, while the rows are written.
  looked_early_ = early ? static_cast<uint32_t>(pool_.Stop()) : 0;
  if (subdirs) subdirs->Clear();
  Totals totals;
  if (!at_root) ListDots(fd, self, header, &totals);
  StatBatch batch(*this, header, &totals, subdirs);
  pool_.Run(batch, items_.size(), /*alone=*/holds_output);
  if (totals.rows > 0) {
    total_files_ += totals.files;
    total_bytes_ += totals.bytes;
    out_->WriteLine(SummaryLine(totals.files, totals.bytes));
  }
  ReleaseLargeDirectory();
}

void Lister::ChooseItems(bool with_subdirs) {
  items_.clear();
  for (size_t i = 0; i < names_.size(); ++i)
    if (matched_[i] || types_[i] == DT_UNKNOWN || (with_subdirs && types_[i] == DT_DIR))
      items_.push_back(static_cast<uint32_t>(i));
  SortNoCase(items_, [this](uint32_t i) { return names_[i]; });
}

void Lister::ReleaseLargeDirectory() {
  if (names_.size() <= 65536) return;
  names_.Release();
  std::vector<unsigned char>().swap(types_);
  std::vector<ShortName>().swap(short_names_);
  std::vector<uint8_t>().swap(matched_);
  std::vector<uint32_t>().swap(wanted_);
  std::vector<uint32_t>().swap(items_);
  std::vector<Looked>().swap(looked_);
}

// Runs on any thread: touches looked_[i] alone.
void Lister::LookAt(uint32_t i) {
  Looked& look = looked_[i];
  const char* name = names_.c_str(i);
  struct stat st;
  bool have = false;
  if (types_[i] == DT_UNKNOWN) {
    if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      look.error = errno;
      look.type_failed = true;
      return;
    }
    look.is_subdir = S_ISDIR(st.st_mode);
    have = !S_ISLNK(st.st_mode);
  } else {
    look.is_subdir = types_[i] == DT_DIR;
  }
  if (!match_all_ && !matched_[i]) return;
  // A symbolic link shows what it points to, or a file of size 0 when it
  // points at nothing that can be reached.
  if (!have && fstatat(fd_, name, &st, 0) != 0 &&
      fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    look.error = errno;
    return;
  }
  look.is_dir = S_ISDIR(st.st_mode);
  look.is_regular = S_ISREG(st.st_mode);
  look.size = S_ISLNK(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  look.mtime = st.st_mtime;
}

void Lister::Emit(size_t item, const std::string& header, Totals* totals, SubdirList* subdirs) {
  const Looked& look = looked_[items_[item]];
  if (look.type_failed) {
    log_->EntryUnreadable(header, names_[items_[item]], look.error);
    return;
  }
  if (matched_[items_[item]] && !EmitRow(item, header, totals)) return;
  if (subdirs && look.is_subdir) NoteSubdir(item, subdirs);
}

bool Lister::EmitRow(size_t item, const std::string& header, Totals* totals) {
  const uint32_t i = items_[item];
  const Looked& look = looked_[i];
  if (look.error != 0) {
    log_->EntryUnreadable(header, names_[i], look.error);
    return false;
  }
  WriteRow(ShortNameOfEntry(i).view(), names_[i], look.is_dir, look.is_regular, look.size,
           look.mtime, header, totals);
  return true;
}

void Lister::NoteSubdir(size_t item, SubdirList* subdirs) {
  const uint32_t i = items_[item];
  if (subdirs->names.Add(names_[i])) subdirs->short_names.push_back(ShortNameOfEntry(i));
}

void Lister::Finish() {
  if (!matched_any_) {
    out_->WriteLine("File not found");
    log_->Say("File not found");
    return;
  }
  if (recursive_) {
    out_->WriteLine("");
    out_->WriteLine("     Total Files Listed:");
    out_->WriteLine(SummaryLine(total_files_, total_bytes_));
  }
}

void Lister::ListDots(int fd, const struct stat& self, const std::string& header,
                      Totals* totals) {
  if (WildcardMatch(pattern_, "."))
    WriteRow(".", ".", true, false, 0, self.st_mtime, header, totals);
  if (!WildcardMatch(pattern_, "..")) return;
  struct stat parent;
  if (fstatat(fd, "..", &parent, 0) != 0) {
    if (errno == EACCES || errno == EPERM)
      log_->DirectoryDenied(header);
    else
      log_->Fail(kExitFailed, ErrnoMessage("Cannot read " + EntryPath(header, "..")));
    return;
  }
  WriteRow("..", "..", true, false, 0, parent.st_mtime, header, totals);
}

void Lister::WriteRow(std::string_view short_name, std::string_view long_name, bool is_dir,
                      bool is_regular, uint64_t size, time_t mtime, const std::string& header,
                      Totals* totals) {
  if (totals->rows++ == 0) WriteHeader(header);
  ListedEntry e;
  e.short_name = short_name;
  e.long_name = long_name;
  e.is_dir = is_dir;
  e.size = is_dir || !is_regular ? 0 : size;
  e.mtime = mtime;
  row_.clear();
  formatter_.Append(e, &row_);
  out_->WriteLine(row_);
  if (!is_dir) {
    ++totals->files;
    totals->bytes += e.size;
  }
}

void Lister::WriteHeader(const std::string& header) {
  if (volume_due_) WriteVolume(*out_);
  volume_due_ = false;
  matched_any_ = true;
  out_->WriteLine("");
  row_.assign(kDirectoryHeader);
  row_.append(header);
  out_->WriteLine(row_);
  out_->WriteLine("");
}

std::string Lister::SummaryLine(uint64_t files, uint64_t bytes) {
  std::string count = std::to_string(files);
  std::string size = GroupDigits(bytes);
  std::string line = std::string(count.size() < 10 ? 10 - count.size() : 0, ' ') + count +
                     " file(s) " + std::string(size.size() < 14 ? 14 - size.size() : 0, ' ') +
                     size + " bytes";
  // Kept short enough that no reader takes it for a row.
  if (line.size() > kLongNameAt) line = count + " file(s) " + std::to_string(bytes) + " bytes";
  if (line.size() > kLongNameAt) line = count + " file(s)";
  return line;
}

}  // namespace tabulon
