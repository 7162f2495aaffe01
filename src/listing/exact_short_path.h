#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// True when `c` can stand in a command-line word and mean only itself: not
// a blank, not a control character, none of " * < > ? |.
bool IsCommandChar(char c);

// True when `name` is a non-empty word of such characters.
bool IsCommandWord(const std::string& name);

// The short DOS path that names exactly the host entry `host_target` (same
// device and inode), built from `converted`, the short-path conversion of its
// long DOS path (trailing backslashes allowed). A component of `converted`
// is kept when it is a command word that names, in its directory, the same
// entry as the target's own component there; any other component becomes
// that entry's short name, lower-cased, which always names it alone. The
// drive letter is taken from `converted`. With `as_directory` the result
// ends in one backslash ("c:\progra~1\tabulon\", "c:\"), else it ends in the
// entry's name ("c:\tools\app.exe").
//
// Fails, naming the entry and the reason, when the target cannot be
// reached, is not on that drive, has a name no DOS path can hold, or when
// the path built would still resolve to another entry.
Result<std::string> ExactShortPath(const DriveMap& drives, const std::string& converted,
                                   const std::string& host_target, bool as_directory);

}  // namespace tabulon
