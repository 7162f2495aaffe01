#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// The environment variable through which the program tells its command
// interpreter which directory a listing must start from: the identity of the
// entry the program checked, as "DEV:INO". A `dir` whose start directory
// turns out to be another entry fails instead of listing it.
inline constexpr const char* kExpectDirVariable = "TABULON_EXPECT_DIR";

// How the interpreter names that failure, followed by the path.
inline constexpr std::string_view kDirectoryChanged =
    "The directory changed while it was being listed - ";

// The device and inode that tell one directory from every other.
struct DirectoryIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  // True when `st` is the status of this same entry.
  bool Is(const struct stat& st) const { return st.st_dev == dev && st.st_ino == ino; }
};

// The identity of the entry whose status is `st`.
DirectoryIdentity IdentityOf(const struct stat& st);

// "DEV:INO" in decimal.
std::string IdentityText(const DirectoryIdentity& id);

// Reads "DEV:INO" (two decimal numbers); nullopt for anything else.
std::optional<DirectoryIdentity> ParseIdentity(std::string_view text);

}  // namespace tabulon
