/*
 * Turns the interpreter's error text into one warning: picks out the access-denied lines, looks up
 * the long path of each folder that still exists, and closes with the number left unnamed. Names
 * come only from `error_head`, while the total also draws on `error_lines`.
 */
#include "report/unread_folders.h"

#include <algorithm>
#include <vector>

#include "platform/dos_dirs.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/text.h"

namespace tabulon {
namespace {

constexpr size_t kNamesShown = 5;

// The long DOS path of the folder that the interpreter named `dos`, from the
// same drive; `dos` itself when it names no folder now.
std::string LongPath(const DriveMap& drives, const std::string& dos) {
  Result<std::string> host = drives.ToHost(dos);
  if (!host.ok() || !IsDirectory(host.value())) return dos;
  Result<std::string> long_path = Canonical(drives, LowerAsciiChar(dos[0]), host.value());
  return long_path.ok() ? long_path.value() : dos;
}

}  // namespace

std::string UnreadFoldersWarning(const DriveMap& drives, const std::string& error_head,
                                 long error_lines) {
  std::vector<std::string> named;
  size_t pos = 0;
  while (pos < error_head.size() && named.size() < kNamesShown) {
    size_t end = error_head.find('\n', pos);
    if (end == std::string::npos) end = error_head.size();
    std::string line = error_head.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line with nothing after the prefix is passed over, so LongPath gets at least one character
    // and can read the drive from dos[0].
    if (line.starts_with(kAccessDenied) && line.size() > kAccessDenied.size())
      named.push_back(ShowControlCharacters(LongPath(drives, line.substr(kAccessDenied.size()))));
  }
  // The total is never below the number of names listed; 8 error lines with 5 names give "8
  // folders that" and "and 3 more."
  const long count = std::max<long>(error_lines, static_cast<long>(named.size()));
  std::string text = "The inventory is complete except for " + std::to_string(count) +
                     (count == 1 ? " folder that" : " folders that") + " could not be read:";
  for (const std::string& name : named) text += "\r" + name;
  if (count > static_cast<long>(named.size()))
    text += "\rand " + std::to_string(count - static_cast<long>(named.size())) + " more.";
  return text;
}

}  // namespace tabulon
