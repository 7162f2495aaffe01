/*
 * Builds a short DOS path that reaches one given host entry and no other. The target's real path
 * is walked from the drive's root, one component at a time, beside the words of the converted
 * path. Those words are only candidates: each is looked up in its host directory and replaced when
 * it leads elsewhere. The finished path is then resolved again and compared with the target by
 * device and inode.
 */
#include "listing/exact_short_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/short_names.h"

namespace tabulon {
namespace {

// Empty parts are dropped, so doubled or trailing separators do not shift the index: "c:\tools\\"
// from position 2 gives just "tools".
std::vector<std::string> Split(const std::string& text, char sep, size_t from) {
  std::vector<std::string> parts;
  size_t pos = from;
  while (pos < text.size()) {
    size_t end = text.find(sep, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsCommandChar(char c) {
  // A plain char may be signed; bytes from 128 up would then be negative and fail the test for
  // blanks and control characters.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u <= 32 || u == 127) return false;
  switch (c) {
    case '"': case '*': case '<': case '>': case '?': case '|':
      return false;
    default:
      return true;
  }
}

bool IsCommandWord(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!IsCommandChar(c)) return false;
  return true;
}

Result<std::string> ExactShortPath(const DriveMap& drives, const std::string& converted,
                                   const std::string& host_target, bool as_directory) {
  const std::string shown = ShowControlCharacters(host_target);
  if (converted.size() < 2 || converted[1] != ':')
    return Status::Fail("no DOS path for " + shown);
  const char letter = converted[0];
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) return root.status();
  struct stat target_st;
  if (stat(host_target.c_str(), &target_st) != 0) return Status::Errno(shown);
  const std::optional<std::string> resolved = RealPath(host_target);
  if (!resolved) return Status::Errno(shown);
  const std::string& real = *resolved;
  const std::string& base = root.value();
  std::string rel;
  if (real != base) {
    // The slash at the end keeps a sibling out: with the root "/mnt/c", "/mnt/c2/x" does not count
    // as inside.
    std::string inside = base == "/" ? "/" : base + "/";
    if (real.compare(0, inside.size(), inside) != 0)
      return Status::Fail(shown + " is not on drive " + std::string(1, letter) + ":");
    rel = real.substr(inside.size());
  }

  const std::vector<std::string> host_parts = Split(rel, '/', 0);
  const std::vector<std::string> given = Split(converted, '\\', 2);
  std::string result = std::string(1, letter) + ":";
  std::string dir = base;
  for (size_t i = 0; i < host_parts.size(); ++i) {
    const std::string& name = host_parts[i];
    // The real path can have more components than the converted one; an empty word fails
    // IsCommandWord and so leads to the short name.
    std::string word = i < given.size() ? given[i] : std::string();
    // A guess can belong to a sibling: if "progra~1" finds "Program Files" while the target lies
    // in "Program Tools", the word is replaced.
    if (!IsCommandWord(word) || FindComponent(dir, word) != name) {
      Result<std::string> short_name = ShortNameIn(dir, name);
      const int err = short_name.status().error();
      // A directory that can be searched but not read has no short names to
      // give, nor finds a name in other capitals: the exact name reaches the
      // entry alone.
      const bool exact = IsCommandWord(name) && FindComponent(dir, name) == name;
      if (!short_name.ok() && !((err == EACCES || err == EPERM) && exact))
        return short_name.status();
      word = short_name.ok() ? LowerAscii(short_name.value()) : name;
      // Even the short name has to lead back to this entry; if it does not, the exact name is used
      // where it can.
      if (FindComponent(dir, word) != name && exact) word = name;
      if (FindComponent(dir, word) != name)
        return Status::Fail("no DOS path names " + shown + " alone");
    }
    result += "\\" + word;
    // The walk goes on by the host's own name, since `dir` is a host path and `word` may be a
    // short name.
    dir += (dir == "/" ? "" : "/") + name;
  }
  // The drive's root has no components, and "c:" without a backslash would mean the current
  // directory of that drive.
  if (as_directory || host_parts.empty()) result += "\\";

  // The path as the interpreter will resolve it must reach the same entry.
  Result<std::string> back = drives.ToHost(result);
  struct stat back_st;
  if (!back.ok() || stat(back.value().c_str(), &back_st) != 0 || !SameEntry(back_st, target_st))
    return Status::Fail("no DOS path names " + shown + " alone");
  return result;
}

}  // namespace tabulon
