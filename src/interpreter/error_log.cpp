/*
 * Turns failures into single display lines and folds their exit statuses into one, in which
 * kExitFailed outweighs kExitUnreadable.
 */
#include "interpreter/error_log.h"

#include <cerrno>

#include "interpreter/exit_status.h"
#include "platform/listing_layout.h"
#include "platform/status.h"
#include "platform/text.h"

namespace tabulon {

std::string EntryPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  // dir must not be empty. "C:\" already ends in a backslash and gets none, while "C:\TREE" needs
  // one before the name.
  if (path.back() != '\\') path.push_back('\\');
  path.append(name);
  return path;
}

void ErrorLog::Fail(int status, std::string_view line) {
  Say(line);
  status_ = CombineExit(status_, status);
}

void ErrorLog::Say(std::string_view line) {
  const std::string shown = ShowControlCharacters(line);
  if (lines_) {
    lines_->append(shown);
    lines_->push_back('\n');
  } else {
    *err_ << shown << "\n";
  }
}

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
  // Only the last denied directory is remembered, so repeats are held back as long as no other
  // directory is denied in between.
  if (dir == last_denied_) return;
  last_denied_ = dir;
  Fail(kExitUnreadable, std::string(kAccessDenied) + dir);
}

}  // namespace tabulon
