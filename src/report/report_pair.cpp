#include "report/report_pair.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tabulon {
namespace {

constexpr const char* kTempSuffix = ".partial";

Status Failure(const std::string& shown, int err) {
  return Status::Errno("cannot write " + shown, err);
}

}  // namespace

ReportPair::~ReportPair() {
  for (Slot* slot : {&text_, &html_}) {
    slot->writer.Close();
    if (!slot->temp_path.empty()) unlink(slot->temp_path.c_str());
  }
}

Status ReportPair::Open(Slot* slot, const std::string& host_dir, const std::string& shown_dir,
                        const std::string& name) {
  slot->final_path = host_dir + (host_dir.size() > 0 && host_dir.back() == '/' ? "" : "/") + name;
  slot->temp_path = slot->final_path + kTempSuffix;
  slot->shown = shown_dir + name;
  struct stat st;
  if (lstat(slot->final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    slot->temp_path.clear();
    return Failure(slot->shown, EISDIR);
  }
  Status s = slot->writer.Create(slot->temp_path);
  if (!s.ok()) {
    slot->temp_path.clear();
    return Status::Fail("cannot create " + slot->shown, s.reason(), s.error());
  }
  return Status::Ok();
}

Status ReportPair::Create(const std::string& host_dir, const std::string& shown_dir,
                          const std::string& text_name, const std::string& html_name) {
  Status s = Open(&text_, host_dir, shown_dir, text_name);
  if (!s.ok()) return s;
  return Open(&html_, host_dir, shown_dir, html_name);
}

Status ReportPair::Commit() {
  for (Slot* slot : {&text_, &html_}) {
    Status s = slot->writer.Close();
    if (!s.ok()) return Status::Fail("cannot write " + slot->shown, s.reason(), s.error());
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
