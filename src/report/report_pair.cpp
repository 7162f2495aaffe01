#include "report/report_pair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tabulon {
namespace {

constexpr const char* kTempSuffix = ".partial";

Status Failure(const std::string& shown, int err) {
  return Status::Errno("cannot write " + shown, err);
}

}  // namespace

ReportPair::~ReportPair() {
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
  slot->final_path = host_dir + (host_dir.size() > 0 && host_dir.back() == '/' ? "" : "/") + name;
  slot->temp_path = slot->final_path + kTempSuffix;
  slot->shown = shown_dir + name;
  struct stat st;
  if (lstat(slot->final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    slot->temp_path.clear();
    return Failure(slot->shown, EISDIR);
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

Status ReportPair::Create(const std::string& host_dir, const std::string& shown_dir,
                          const std::string& text_name, const std::string& html_name,
                          bool unnamed) {
  Status s = Open(&text_, host_dir, shown_dir, text_name, unnamed);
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
  for (Slot* slot : {&text_, &html_}) {
    Status s = slot->writer.Close();
    if (!s.ok()) return Status::Fail("cannot write " + slot->shown, s.reason(), s.error());
    if (slot->unnamed_fd >= 0) {
      s = Name(slot);
      if (!s.ok()) return s;
    }
  }
  // The new text report goes in first, with the old one kept under the
  // temporary name (an exchange), so that it can come back if the HTML
  // report cannot follow.
  bool kept_old = renameat2(AT_FDCWD, text_.temp_path.c_str(), AT_FDCWD,
                            text_.final_path.c_str(), RENAME_EXCHANGE) == 0;
  if (!kept_old) {
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) return Failure(text_.shown, errno);
    if (rename(text_.temp_path.c_str(), text_.final_path.c_str()) != 0)
      return Failure(text_.shown, errno);
    text_.temp_path.clear();
  }
  if (rename(html_.temp_path.c_str(), html_.final_path.c_str()) != 0) {
    int err = errno;
    if (kept_old)
      renameat2(AT_FDCWD, text_.temp_path.c_str(), AT_FDCWD, text_.final_path.c_str(),
                RENAME_EXCHANGE);
    else
      unlink(text_.final_path.c_str());
    return Failure(html_.shown, err);
  }
  html_.temp_path.clear();
  if (kept_old) unlink(text_.temp_path.c_str());
  text_.temp_path.clear();
  return Status::Ok();
}

}  // namespace tabulon
