#include "interpreter/directory_lister.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "interpreter/exit_status.h"
#include "platform/directory.h"
#include "platform/listing_layout.h"
#include "platform/stat_no_atime.h"
#include "platform/text.h"
#include "platform/wildcard.h"

namespace tabulon {
namespace {

// Entries from which a directory is read whole for a pattern (see
// Lister::Read): below this count no number runs to seven digits.
constexpr size_t kWholeDirectoryEntries = 999999;
// Entries of a directory read in runs that are looked at and listed at once.
constexpr size_t kListedAtOnce = 4096;

}  // namespace

Lister::Lister(std::string_view pattern, bool recursive, size_t run_bytes,
               const BlockText::ScratchMaker* make_scratch, std::atomic<size_t>* lendable)
    : pattern_(pattern),
      match_all_(pattern == "*.*" || pattern == "*"),
      recursive_(recursive),
      runs_(run_bytes, make_scratch, &names_, &types_, &short_names_, lendable) {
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

Status Lister::Read(int fd, const std::string& header) {
  runs_.Clear();
  if (match_all_) return runs_.Read(fd, header);
  if (initial_ == 0) return ReadNamesFd(fd, header, &names_, &types_);
  names_.Clear();
  types_.clear();
  size_t seen = 0;
  bool added = true;
  Status s = VisitNamesFd(fd, header, [&](std::string_view name, unsigned char type) {
    ++seen;
    // An entry of unknown type is looked at whatever its name.
    if (type != DT_UNKNOWN && ShortNameInitial(name) != initial_) return true;
    added = added && names_.Add(name);
    types_.push_back(type);
    return true;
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
                  const ShareLooks& share, DirectoryBlock* block, ErrorLog& log,
                  SubdirList* subdirs) {
  fd_ = fd;
  block_ = block;
  header_ = &header;
  any_row_ = false;
  const uint64_t files_before = block->files, bytes_before = block->bytes;
  const bool in_runs = runs_.in_runs();
  if (in_runs) {
    ListDots(self, at_root, log);
    ListRuns(share, log, subdirs);
  } else {
    NameShortNames();
    ChooseItems(subdirs != nullptr);
    looked_.assign(names_.size(), Looked());
    share(items_.size(), [this](size_t item) { LookAt(items_[item]); }, false);
    ListDots(self, at_root, log);
    ListItems(log, subdirs);
  }
  if (any_row_)
    block->text.WriteLine(SummaryLine(block->files - files_before, block->bytes - bytes_before));
  ReleaseLargeDirectory(in_runs);
}

void Lister::ListDots(const struct stat& self, bool at_root, ErrorLog& log) {
  if (at_root) return;
  if (WildcardMatch(pattern_, ".")) Row(".", ".", true, false, 0, self.st_mtime);
  struct stat parent;
  if (!WildcardMatch(pattern_, "..")) {
  } else if (StatNoAtime(fd_, "..", 0, &parent) == 0) {
    Row("..", "..", true, false, 0, parent.st_mtime);
  } else if (errno == EACCES || errno == EPERM) {
    log.DirectoryDenied(*header_);
  } else {
    const int error = errno;
    log.Fail(kExitFailed, ErrnoMessage("Cannot read " + EntryPath(*header_, ".."), error));
  }
}

void Lister::ListItems(ErrorLog& log, SubdirList* subdirs) {
  for (uint32_t i : items_) {
    const Looked& look = looked_[i];
    if (look.type_failed) {
      log.EntryUnreadable(*header_, names_[i], look.error);
      continue;
    }
    if (matched_[i]) {
      if (look.error != 0) {
        log.EntryUnreadable(*header_, names_[i], look.error);
        continue;
      }
      Row(ShortNameOfEntry(i).view(), names_[i], look.is_dir, look.is_regular, look.size,
          look.mtime);
    }
    if (subdirs && look.is_subdir && subdirs->names.Add(names_[i]))
      subdirs->short_names.push_back(ShortNameOfEntry(i));
  }
}

void Lister::ListRuns(const ShareLooks& share, ErrorLog& log, SubdirList* subdirs) {
  // Once a batch's calls were shared, the next batches' are shared from the
  // start rather than after another millisecond alone.
  bool shared = false;
  while (runs_.NextBatch(kListedAtOnce)) {
    const size_t n = names_.size();
    matched_.assign(n, 1);
    looked_.assign(n, Looked());
    items_.resize(n);
    for (size_t i = 0; i < n; ++i) items_[i] = static_cast<uint32_t>(i);
    shared = share(n, [this](size_t item) { LookAt(static_cast<uint32_t>(item)); }, shared);
    ListItems(log, subdirs);
  }
  if (!runs_.status().ok())
    log.Fail(kExitFailed, "Cannot list " + *header_ + ": " + runs_.status().message());
  runs_.Clear();
  ++sorted_in_runs_;
}

void Lister::Row(std::string_view short_name, std::string_view long_name, bool is_dir,
                 bool is_regular, uint64_t size, time_t mtime) {
  if (!any_row_) {
    block_->matched = true;
    block_->text.WriteLine("");
    block_->text.WriteLine(std::string(kDirectoryHeader) + *header_);
    block_->text.WriteLine("");
  }
  any_row_ = true;
  ListedEntry e;
  e.short_name = short_name;
  e.long_name = long_name;
  e.is_dir = is_dir;
  e.size = is_dir || !is_regular ? 0 : size;
  e.mtime = mtime;
  row_.clear();
  formatter_.Append(e, &row_);
  block_->text.WriteLine(row_);
  if (!is_dir) {
    ++block_->files;
    block_->bytes += e.size;
  }
}

void Lister::ChooseItems(bool with_subdirs) {
  items_.clear();
  for (size_t i = 0; i < names_.size(); ++i)
    if (matched_[i] || types_[i] == DT_UNKNOWN || (with_subdirs && types_[i] == DT_DIR))
      items_.push_back(static_cast<uint32_t>(i));
  SortNoCase(items_, [this](uint32_t i) { return names_[i]; });
}

void Lister::ReleaseLargeDirectory(bool in_runs) {
  if (!in_runs && !runs_.borrowing() && names_.size() <= 4096 && names_.bytes() <= (256 << 10))
    return;
  runs_.ReleaseEntries();  // names_, types_, short_names_
  std::vector<uint8_t>().swap(matched_);
  std::vector<uint32_t>().swap(wanted_);
  std::vector<uint32_t>().swap(items_);
  std::vector<Looked>().swap(looked_);
}

void Lister::LookAt(uint32_t i) {
  Looked& look = looked_[i];
  const char* name = names_.c_str(i);
  struct stat st;
  bool have = false;
  if (types_[i] == DT_UNKNOWN) {
    if (StatNoAtime(fd_, name, AT_SYMLINK_NOFOLLOW, &st) != 0) {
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
  if (!have && StatNoAtime(fd_, name, 0, &st) != 0 &&
      StatNoAtime(fd_, name, AT_SYMLINK_NOFOLLOW, &st) != 0) {
    look.error = errno;
    return;
  }
  look.is_dir = S_ISDIR(st.st_mode);
  look.is_regular = S_ISREG(st.st_mode);
  look.size = S_ISLNK(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  look.mtime = st.st_mtime;
}

}  // namespace tabulon
