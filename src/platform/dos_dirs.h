#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// The DOS path of host directory `host` as seen from drive `letter`, the
// drive the user is browsing: `letter` and a colon, then the long names from
// that drive's root (a name holding a backslash by its short name, as
// DosTail gives it), with no trailing backslash but at the root ("z:\",
// "z:\home\ann\docs"). `host` is resolved first (links, "..").
//
// It differs from DriveMap::ToDos, which names a folder by the drive with the
// longest root holding it: when drives nest (z: is "/", h: the home below
// it), ToDos turns /home/ann/docs into "h:\docs" while this keeps the drive
// being browsed, "z:\home\ann\docs". A folder outside drive `letter` (a link
// leading off it) gets ToDos's path. Fails when the drive has no root or
// `host` cannot be resolved.
Result<std::string> Canonical(const DriveMap& drives, char letter, const std::string& host);

// True when host path `path` names a directory, following symbolic links;
// false when it names something else, nothing, or cannot be examined.
bool IsDirectory(const std::string& path);

// The DOS path of the process's working directory (DriveMap::ToDos, without
// a trailing backslash but at a root), or "c:\" when it cannot be read or no
// drive holds it.
std::string WorkingDirectoryDos(const DriveMap& drives);

}  // namespace tabulon
