#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tabulon {

// Failure lines, each one line with control characters shown as "?", and
// the exit status they add up to. They go to a stream, or are kept in a
// string to be told later.
class ErrorLog {
 public:
  explicit ErrorLog(std::ostream& err) : err_(&err) {}
  explicit ErrorLog(std::string* lines) : lines_(lines) {}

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
  std::ostream* err_ = nullptr;
  std::string* lines_ = nullptr;
  int status_ = 0;
  std::string last_denied_;
};

// The header-style path of entry `name` of the directory whose header path
// is `dir` ("C:\" at a root, "C:\TREE" below it).
std::string EntryPath(const std::string& dir, std::string_view name);

}  // namespace tabulon
