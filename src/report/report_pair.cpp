#include "report/report_pair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace tabulon {
namespace {

constexpr const char* kTempSuffix = ".partial";
constexpr const char* kEarlierSuffix = ".earlier";
constexpr const char* kMarkSuffix = ".commit";
// Reports reach the disk in steps of this many bytes as they are written
// (FileWriter::WriteBehind), not all at once when they replace the earlier
// ones: a file system such as ext4 writes out a file renamed over another
// on the spot.
constexpr uint64_t kWriteBehind = 8 << 20;

PairCalls g_real_calls;
PairCalls* g_calls = &g_real_calls;

Status Failure(const std::string& shown, int err) {
  return Status::Errno("cannot write " + shown, err);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

// The names one replacement of a pair uses.
struct PairNames {
  PairNames(const std::string& dir, const std::string& text_name, const std::string& html_name)
      : text(Join(dir, text_name)),
        html(Join(dir, html_name)),
        text_temp(text + kTempSuffix),
        html_temp(html + kTempSuffix),
        earlier(text + kEarlierSuffix),
        mark(text + kMarkSuffix) {}
  std::string text, html, text_temp, html_temp, earlier, mark;
};

bool Exists(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

// Removes `path`; one that is not there is fine. The errno of a failure, or 0.
int RemoveIfThere(const std::string& path) {
  if (g_calls->Unlink(path) == 0 || errno == ENOENT) return 0;
  return errno;
}

// Undoes an unmarked replacement: the temporary files go, and the earlier
// text report, when it was kept aside, comes back. A temporary name that
// cannot be removed (something else stands there) changes nothing in the
// pair and is left for the creation of the next one to report.
Status RollBack(const PairNames& n) {
  for (const std::string* temp : {&n.text_temp, &n.html_temp}) RemoveIfThere(*temp);
  struct stat kept, text;
  if (!Exists(n.earlier, &kept)) return Status::Ok();
  // A link to the report in place is the same file: only the name goes.
  const bool same =
      Exists(n.text, &text) && text.st_dev == kept.st_dev && text.st_ino == kept.st_ino;
  const int done = same ? g_calls->Unlink(n.earlier) : g_calls->Rename(n.earlier, n.text);
  if (done != 0) {
    const int err = errno;
    return Status::Errno("cannot put back " + n.text, err);
  }
  return Status::Ok();
}

// Finishes a marked replacement: the new files take their places, and the
// earlier text report and the mark go. Nothing is changed for a temporary
// file that is not a plain file.
Status RollForward(const PairNames& n) {
  struct stat st;
  for (auto [temp, final] : {std::pair{&n.text_temp, &n.text}, std::pair{&n.html_temp, &n.html}}) {
    if (!Exists(*temp, &st)) continue;
    if (!S_ISREG(st.st_mode))
      return Status::Fail("cannot finish " + *final, NotRegularReason(st.st_mode));
    if (g_calls->Rename(*temp, *final) != 0) {
      const int err = errno;
      return Status::Errno("cannot finish " + *final, err);
    }
  }
  if (const int err = RemoveIfThere(n.earlier); err != 0)
    return Status::Errno("cannot remove " + n.earlier, err);
  if (const int err = RemoveIfThere(n.mark); err != 0)
    return Status::Errno("cannot remove " + n.mark, err);
  return Status::Ok();
}

}  // namespace

int PairCalls::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str());
}
int PairCalls::Link(const std::string& from, const std::string& to) {
  return link(from.c_str(), to.c_str());
}
int PairCalls::Unlink(const std::string& path) { return unlink(path.c_str()); }
int PairCalls::Mark(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  return close(fd);
}

void SetPairCallsForTesting(PairCalls* calls) { g_calls = calls ? calls : &g_real_calls; }

Status RecoverReportPair(const std::string& host_dir, const std::string& text_name,
                         const std::string& html_name) {
  const PairNames n(host_dir, text_name, html_name);
  struct stat st;
  if (!Exists(n.mark, &st)) return RollBack(n);
  Status forward = RollForward(n);
  if (forward.ok()) return forward;
  // What cannot be finished is undone, once unmarked.
  if (const int err = RemoveIfThere(n.mark); err != 0) return forward;
  Status back = RollBack(n);
  return back.ok() ? forward : back;
}

ReportPair::~ReportPair() {
  EarlierLetGo();
  for (Slot* slot : {&text_, &html_}) Discard(slot);
}

void ReportPair::Discard(Slot* slot) {
  slot->writer.Close();
  if (slot->unnamed_fd >= 0) close(slot->unnamed_fd);
  else if (!slot->temp_path.empty()) unlink(slot->temp_path.c_str());
  slot->unnamed_fd = -1;
  slot->temp_path.clear();
}

Status ReportPair::Open(Slot* slot, const std::string& host_dir, const std::string& shown_dir,
                        const std::string& name, bool unnamed) {
  slot->final_path = Join(host_dir, name);
  slot->temp_path = slot->final_path + kTempSuffix;
  slot->shown = shown_dir + name;
  slot->writer.WriteBehind(kWriteBehind);
  slot->writer.WriteOnThread();
  struct stat st;
  if (lstat(slot->final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    slot->temp_path.clear();
    if (S_ISDIR(st.st_mode)) return Failure(slot->shown, EISDIR);
    return Status::Fail("cannot write " + slot->shown, NotRegularReason(st.st_mode), EINVAL);
  }
  if (unnamed) {
    // The name it takes at Commit() must be free to take.
    if (lstat(slot->temp_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      slot->temp_path.clear();
      return Status::Fail("cannot create " + slot->shown, strerror(EISDIR), EISDIR);
    }
    // Without /proc the file could get its name only with a privilege.
    const bool nameable = access("/proc/self/fd", X_OK) == 0;
    int fd = nameable ? open(host_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644) : -1;
    if (fd < 0) {
      const int err = nameable ? errno : EOPNOTSUPP;
      slot->temp_path.clear();
      if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)
        return Status::Fail("cannot create " + slot->shown,
                            "the file system cannot make unnamed files", EOPNOTSUPP);
      return Status::Errno("cannot create " + slot->shown, err);
    }
    slot->unnamed_fd = fd;
    slot->writer.Attach(fd, slot->temp_path);
    return Status::Ok();
  }
  Status s = slot->writer.Create(slot->temp_path);
  if (!s.ok()) {
    slot->temp_path.clear();
    return Status::Fail("cannot create " + slot->shown, s.reason(), s.error());
  }
  return Status::Ok();
}

void ReportPair::LetEarlierGo() {
  EarlierLetGo();
  const std::vector<std::string> paths = {text_.final_path, html_.final_path};
  const auto let_go = [paths] {
    for (const std::string& path : paths) {
      if (path.empty()) continue;
      Result<int> fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY);
      if (!fd.ok()) continue;  // none yet, or not a file: nothing to let go
      posix_fadvise(fd.value(), 0, 0, POSIX_FADV_DONTNEED);
      close(fd.value());
    }
  };
  try {
    letting_go_ = std::thread(let_go);
  } catch (const std::system_error&) {
    let_go();
  }
}

void ReportPair::EarlierLetGo() {
  if (letting_go_.joinable()) letting_go_.join();
}

Status ReportPair::Create(const std::string& host_dir, const std::string& shown_dir,
                          const std::string& text_name, const std::string& html_name,
                          bool unnamed) {
  Status s = RecoverReportPair(host_dir, text_name, html_name);
  if (!s.ok())
    return Status::Fail("cannot write " + shown_dir + text_name,
                        "an earlier replacement cut short cannot be finished: " + s.message(),
                        s.error());
  dir_ = host_dir;
  text_name_ = text_name;
  html_name_ = html_name;
  s = Open(&text_, host_dir, shown_dir, text_name, unnamed);
  if (s.ok()) s = Open(&html_, host_dir, shown_dir, html_name, unnamed);
  if (!s.ok())
    for (Slot* slot : {&text_, &html_}) Discard(slot);
  return s;
}

Status ReportPair::Name(Slot* slot) {
  const int fd = slot->unnamed_fd;
  slot->unnamed_fd = -1;
  auto fail = [&](int err) {
    close(fd);
    slot->temp_path.clear();
    return Failure(slot->shown, err);
  };
  // A temporary name left by an earlier run goes first: linkat makes no
  // name over an existing one.
  if (unlink(slot->temp_path.c_str()) != 0 && errno != ENOENT) return fail(errno);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(fd, "", AT_FDCWD, slot->temp_path.c_str(), AT_EMPTY_PATH) != 0 &&
      linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, slot->temp_path.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return fail(errno);
  if (close(fd) != 0) return Failure(slot->shown, errno);
  return Status::Ok();
}

Status ReportPair::Commit() {
  EarlierLetGo();
  for (Slot* slot : {&text_, &html_}) {
    Status s = slot->writer.Close();
    if (!s.ok()) return Status::Fail("cannot write " + slot->shown, s.reason(), s.error());
    if (slot->unnamed_fd >= 0) {
      s = Name(slot);
      if (!s.ok()) return s;
    }
  }
  const PairNames n(dir_, text_name_, html_name_);
  struct stat st;
  const bool had_text = Exists(n.text, &st);
  bool aside = false;  // the earlier text is kept as n.earlier
  auto undo = [&](const std::string& shown, int err, bool text_placed) {
    RemoveIfThere(n.mark);
    if (aside) {
      RollBack(n);
    } else {
      RemoveIfThere(n.text_temp);
      RemoveIfThere(n.html_temp);
    }
    if (text_placed && !had_text) g_calls->Unlink(n.text);
    text_.temp_path.clear();
    html_.temp_path.clear();
    return Failure(shown, err);
  };
  // 1. The earlier text report is kept aside, as a second name of the same
  // file where the file system has them, else moved.
  if (had_text && g_calls->Link(n.text, n.earlier) != 0) {
    const int err = errno;
    if (err == EEXIST || err == ENOENT || g_calls->Rename(n.text, n.earlier) != 0)
      return undo(text_.shown, err, false);
  }
  aside = had_text;
  // 2. From the mark on, the new pair is complete and a crash finishes it.
  if (g_calls->Mark(n.mark) != 0) return undo(text_.shown, errno, false);
  // 3, 4. The new reports take their places.
  if (g_calls->Rename(n.text_temp, n.text) != 0) return undo(text_.shown, errno, false);
  if (g_calls->Rename(n.html_temp, n.html) != 0) return undo(html_.shown, errno, true);
  text_.temp_path.clear();
  html_.temp_path.clear();
  // 5, 6. The earlier text goes before the mark, so that an unmarked
  // earlier text is always one to put back; what is left here is finished
  // by the next recovery.
  if (RemoveIfThere(n.earlier) == 0) RemoveIfThere(n.mark);
  return Status::Ok();
}

}  // namespace tabulon
