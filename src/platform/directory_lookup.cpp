#include "platform/directory_lookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/directory.h"
#include "platform/text.h"

namespace tabulon {
namespace {

// Lookups that pass over the names before a directory is indexed.
constexpr unsigned kFindsBeforeIndex = 2;
// Answers of LookUpComponent kept.
constexpr size_t kAnswers = 16;
// A plain name's spellings are looked for one by one only in a directory of
// at least this many bytes per spelling; a smaller one is read instead.
constexpr off_t kBytesPerSpelling = 512;

// Orders by the A-Z-folded bytes, then by length: LessNoCase without its
// last step, so that names equal without regard to case compare equal.
bool FoldedLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(LowerAsciiChar(a[i]));
    const unsigned char y = static_cast<unsigned char>(LowerAsciiChar(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsOwnShortName(std::string_view name, std::string_view short_name) {
  if (name.size() != short_name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (UpperAsciiChar(name[i]) != short_name[i]) return false;
  return true;
}

struct KeptDirectory {
  std::string dir;
  std::shared_ptr<DirectoryLookup> lookup;
};

struct Answer {
  std::string dir, component, name;
  struct stat state;
};

// A directory being read on a helper thread. The helper writes `lookup`
// alone; this thread reads it only after joining the helper.
struct Ahead {
  std::string dir;
  std::thread helper;
  std::shared_ptr<DirectoryLookup> lookup;  // nullptr when it could not be read

  // Waits for the helper; the names it read, or nullptr.
  std::shared_ptr<DirectoryLookup> Join() {
    if (helper.joinable()) helper.join();
    dir.clear();
    return std::move(lookup);
  }
  ~Ahead() { Join(); }
};

thread_local KeptDirectory kept;
// The last directory scanned for a single lookup, and its status then.
thread_local std::string scanned_dir;
thread_local struct stat scanned_state;
thread_local std::vector<Answer> answers;
thread_local size_t next_answer = 0;
thread_local Ahead ahead;

// Makes the names read ahead for `dir` the kept ones when the directory's
// status is still `st`; true then.
bool TakeAhead(const std::string& dir, const struct stat& st) {
  if (ahead.dir.empty() || ahead.dir != dir) return false;
  std::shared_ptr<DirectoryLookup> lookup = ahead.Join();
  if (!lookup || !SameDirectoryState(st, lookup->status())) return false;
  kept.dir = dir;
  kept.lookup = std::move(lookup);
  return true;
}

Result<std::shared_ptr<DirectoryLookup>> LookupWithState(const std::string& dir,
                                                         const struct stat& st) {
  if (kept.lookup && kept.dir == dir && SameDirectoryState(st, kept.lookup->status()))
    return kept.lookup;
  if (TakeAhead(dir, st)) return kept.lookup;
  // The names of the directory kept before go first, so that two large
  // directories are never held at once here.
  kept.lookup.reset();
  kept.dir.clear();
  auto lookup = std::make_shared<DirectoryLookup>();
  Status s = lookup->Read(dir);
  if (!s.ok()) return s;
  kept.dir = dir;
  kept.lookup = lookup;
  return lookup;
}

// True when host directory `dir` holds no entry with the name `name` (a
// plain 8.3 name) in other capitals, found out by looking for each such
// spelling; false when one is there or that cannot be told cheaply, and the
// directory must be read.
bool HasNoCaseTwin(const std::string& dir, std::string_view name, bool any_size = false) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsAsciiLetter(name[i])) letters.push_back(i);
  const uint32_t spellings = 1u << letters.size();
  // O_PATH: a directory that can be searched but not read still answers.
  const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool none = fstat(fd, &st) == 0 && (any_size || st.st_size / kBytesPerSpelling >= spellings) &&
              fstatat(fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  std::string spelling(name);
  for (uint32_t mask = 1; none && mask < spellings; ++mask) {
    for (size_t k = 0; k < letters.size(); ++k) {
      const char c = name[letters[k]];
      spelling[letters[k]] = (mask >> k & 1) ? static_cast<char>(c ^ 0x20) : c;
    }
    none = fstatat(fd, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  }
  close(fd);
  return none;
}

// The failure of a directory that holds no entry `name`.
Status NoEntry(const std::string& dir, std::string_view name) {
  return Status::Fail(dir, "holds no entry " + std::string(name), ENOENT);
}

// The name of the entry of the directory open as `fd` (host path `dir`)
// that `component` names, by the rules of DirectoryLookup::Find, found while
// the names are read: only the names that may decide it are kept. "" when
// none does.
Result<std::string> Scan(int fd, const std::string& dir, std::string_view component) {
  const bool may_be_short = component.size() <= 12 && component.find('~') != std::string_view::npos;
  const ShortNameSearch search(may_be_short ? component : std::string_view());
  NameTable part;
  std::string first;
  bool exact = false, folded = false;
  Status s = VisitNamesFd(fd, dir, [&](std::string_view name, unsigned char) {
    if (name.size() == component.size() && EqualNoCase(name, component)) {
      if (name == component) {
        exact = true;
      } else if (!folded || name < first) {
        first.assign(name);
        folded = true;
      }
    }
    if (search.Needs(name)) part.Add(name);
    return true;
  });
  if (!s.ok()) return s;
  if (exact) return std::string(component);
  if (folded) return first;
  if (!search.possible()) return std::string();
  const size_t found = FindShortName(part, component);
  return found < part.size() ? std::string(part[found]) : std::string();
}

void Remember(const std::string& dir, std::string_view component, const std::string& name,
              const struct stat& state) {
  Answer answer{dir, std::string(component), name, state};
  if (answers.size() < kAnswers) {
    answers.push_back(std::move(answer));
  } else {
    answers[next_answer] = std::move(answer);
    next_answer = (next_answer + 1) % kAnswers;
  }
}

}  // namespace

bool SameDirectoryState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_nlink == b.st_nlink && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

Status DirectoryLookup::Read(const std::string& dir) {
  names_.Clear();
  indexed_ = false;
  finds_ = 0;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Errno(dir);
  if (fstat(fd, &status_) != 0) {
    Status failure = Status::Errno(dir);
    close(fd);
    return failure;
  }
  Status s = ReadNamesFd(fd, dir, &names_, nullptr);
  close(fd);
  return s;
}

size_t DirectoryLookup::Find(std::string_view component) {
  if (!indexed_ && ++finds_ > kFindsBeforeIndex) BuildIndex();
  return indexed_ ? FindIndexed(component) : FindLinear(component);
}

size_t DirectoryLookup::FindLinear(std::string_view component) const {
  size_t first = kNone;
  for (size_t i = 0; i < names_.size(); ++i) {
    const std::string_view name = names_[i];
    if (name.size() != component.size() || !EqualNoCase(name, component)) continue;
    if (name == component) return i;
    if (first == kNone || name < names_[first]) first = i;
  }
  if (first != kNone) return first;
  // A plain 8.3 short name is its entry's own long name, matched above; only
  // numbered ones (with a "~", at most 12 characters) are left to look for.
  if (component.size() > 12 || component.find('~') == std::string_view::npos) return kNone;
  return FindShortName(names_, component);
}

size_t DirectoryLookup::FindIndexed(std::string_view component) const {
  auto at = std::lower_bound(folded_.begin(), folded_.end(), component,
                             [this](uint32_t e, std::string_view c) { return FoldedLess(names_[e], c); });
  // Names equal without regard to case lie together, in byte order.
  size_t first = kNone;
  for (auto it = at; it != folded_.end() && EqualNoCase(names_[*it], component); ++it) {
    if (names_[*it] == component) return *it;
    if (first == kNone) first = *it;
  }
  if (first != kNone) return first;
  if (component.size() > 12 || component.find('~') == std::string_view::npos) return kNone;
  const std::string wanted = UpperAscii(component);
  auto hit = std::lower_bound(numbered_.begin(), numbered_.end(), std::string_view(wanted),
                              [this](uint32_t e, std::string_view w) { return shorts_[e].view() < w; });
  return hit != numbered_.end() && shorts_[*hit].view() == wanted ? *hit : kNone;
}

size_t DirectoryLookup::IndexOf(std::string_view name) const {
  if (indexed_) {
    auto at = std::lower_bound(folded_.begin(), folded_.end(), name,
                               [this](uint32_t e, std::string_view n) { return LessNoCase(names_[e], n); });
    return at != folded_.end() && names_[*at] == name ? *at : kNone;
  }
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return i;
  return kNone;
}

std::string DirectoryLookup::ShortNameOf(size_t i) const {
  if (indexed_) return std::string(shorts_[i].view());
  return ::tabulon::ShortNameOf(names_, i);
}

void DirectoryLookup::BuildIndex() {
  const size_t n = names_.size();
  folded_.resize(n);
  for (size_t i = 0; i < n; ++i) folded_[i] = static_cast<uint32_t>(i);
  SortNoCase(folded_, [this](uint32_t e) { return names_[e]; });
  shorts_.resize(n);
  ShortNames(names_, shorts_.data());
  numbered_.clear();
  for (size_t i = 0; i < n; ++i)
    if (!IsOwnShortName(names_[i], shorts_[i].view())) numbered_.push_back(static_cast<uint32_t>(i));
  std::sort(numbered_.begin(), numbered_.end(),
            [this](uint32_t a, uint32_t b) { return shorts_[a].view() < shorts_[b].view(); });
  indexed_ = true;
}

Result<std::shared_ptr<DirectoryLookup>> SharedLookup(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return Status::Errno(dir);
  return LookupWithState(dir, st);
}

std::shared_ptr<DirectoryLookup> KeptLookup(const std::string& dir) {
  struct stat st;
  if (kept.dir != dir && ahead.dir != dir) return nullptr;
  if (stat(dir.c_str(), &st) != 0) return nullptr;
  if (kept.lookup && kept.dir == dir && SameDirectoryState(st, kept.lookup->status()))
    return kept.lookup;
  return TakeAhead(dir, st) ? kept.lookup : nullptr;
}

void ReadAhead(const std::string& dir) {
  ahead.Join();
  auto lookup = std::make_shared<DirectoryLookup>();
  try {
    ahead.helper = std::thread([lookup, dir, slot = &ahead.lookup] {
      if (lookup->Read(dir).ok()) *slot = lookup;
    });
  } catch (const std::system_error&) {
    return;
  }
  ahead.dir = dir;
}

std::string LookUpComponent(const std::string& dir, std::string_view component, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    *error = errno;
    return std::string();
  }
  for (const Answer& a : answers)
    if (a.component == component && a.dir == dir && SameDirectoryState(a.state, st)) return a.name;
  std::string name;
  struct stat state;
  // A directory asked about a second time while unchanged is read whole and
  // kept, so that many lookups in one large directory read it once.
  if ((kept.lookup && kept.dir == dir && SameDirectoryState(st, kept.lookup->status())) ||
      TakeAhead(dir, st) ||
      (scanned_dir == dir && SameDirectoryState(st, scanned_state) &&
       LookupWithState(dir, st).ok())) {
    const size_t found = kept.lookup->Find(component);
    if (found != DirectoryLookup::kNone) name = kept.lookup->names()[found];
    state = kept.lookup->status();
  } else {
    // A single lookup in a directory nobody keeps reads it without keeping
    // its names.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
      return std::string();
    }
    Result<std::string> found = fstat(fd, &state) == 0 ? Scan(fd, dir, component)
                                                       : Result<std::string>(Status::Errno(dir));
    close(fd);
    if (!found.ok()) {
      *error = found.status().error();
      return std::string();
    }
    name = found.value();
    scanned_dir = dir;
    scanned_state = state;
  }
  if (!name.empty()) Remember(dir, component, name, state);
  return name;
}

Result<std::string> ShortNameIn(const std::string& dir, std::string_view name) {
  if (std::shared_ptr<DirectoryLookup> kept_names = KeptLookup(dir)) {
    const size_t i = kept_names->IndexOf(name);
    if (i == DirectoryLookup::kNone) return NoEntry(dir, name);
    return kept_names->ShortNameOf(i);
  }
  if (IsPlainShortName(name) && HasNoCaseTwin(dir, name)) return UpperAscii(name);
  Result<std::shared_ptr<DirectoryLookup>> lookup = SharedLookup(dir);
  // A directory that can be searched but not read still tells a plain
  // name's case twins, one spelling at a time.
  const int err = lookup.status().error();
  if (!lookup.ok() && (err == EACCES || err == EPERM) && IsPlainShortName(name) &&
      HasNoCaseTwin(dir, name, true))
    return UpperAscii(name);
  if (!lookup.ok()) return lookup.status();
  const size_t i = lookup.value()->IndexOf(name);
  if (i == DirectoryLookup::kNone) return NoEntry(dir, name);
  return lookup.value()->ShortNameOf(i);
}

}  // namespace tabulon
