#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_table.h"
#include "platform/status.h"

namespace tabulon {

// One entry of a directory as the drive layer sees it.
struct DirectoryEntry {
  std::string name;        // the bytes the file system gave
  std::string short_name;  // its 8.3 name within this directory
  unsigned char type = 0;  // d_type of the entry (DT_UNKNOWN when not known)
};

// Reads every entry of the open directory `dirfd` except "." and "..", with
// the short names of the whole directory (left empty when `short_names` is
// false). Reads on `dirfd` itself, from its start; it stays open and owned
// by the caller. Entries come in no particular order.
Result<std::vector<DirectoryEntry>> ReadDirectoryFd(int dirfd, const std::string& shown_path,
                                                    bool short_names = true);

// Reads the names of the open directory `dirfd` except "." and ".." into
// *names, and their d_type (DT_UNKNOWN when not known) into *types when it
// is given; both are cleared first. Reads on `dirfd` itself, from its start,
// and takes no other descriptor; it stays open and owned by the caller.
// Entries come in no particular order.
Status ReadNamesFd(int dirfd, const std::string& shown_path, NameTable* names,
                   std::vector<unsigned char>* types);

// Calls visit(name, d_type) for each entry of the open directory `dirfd`
// except "." and "..", without keeping the names: each view holds only
// during its call. A visit that returns false ends the reading there, with
// no failure. Reads on `dirfd` itself, from its start; it stays open and
// owned by the caller.
Status VisitNamesFd(int dirfd, const std::string& shown_path,
                    const std::function<bool(std::string_view name, unsigned char type)>& visit);

// The same for the directory at host path `dir`.
Result<std::vector<DirectoryEntry>> ReadDirectory(const std::string& dir, bool short_names = true);

// The call that reads a directory's entries (getdents64), for tests that
// make it fail on a directory that opened; nullptr puts the real one back.
// Not for use while another thread reads a directory.
using ReadEntriesFunction = ssize_t (*)(int fd, void* buffer, size_t size);
void SetReadEntriesForTesting(ReadEntriesFunction read);

// Sorts entries the way listings and list controls show them: by long name
// without regard to the case of A-Z, then by bytes.
void SortEntries(std::vector<DirectoryEntry>* entries);

}  // namespace tabulon
