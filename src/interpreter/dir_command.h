#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace tabulon {

class DriveMap;
class FileWriter;

// True when `name` matches the DOS wildcard `pattern` ("*" any run, "?" one
// character) without regard to the case of A-Z. "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// One `dir` command: lists the entries that match `pattern` (a DOS directory
// path ending in a backslash, then a name pattern) into `out`, in the listing
// layout, and with `recursive` every subdirectory too, depth first after the
// directory's own entries. An entry matches when the pattern matches its long
// name, its short name, or its long name with the blanks removed (the form
// that folded names on command lines take). A header is written only for
// directories that hold a match; a run that matches nothing writes the
// single line "File not found". Symbolic links are listed as what they point to and never
// followed into; directories that cannot be read are reported on `err` and
// skipped. A failure to reach the starting directory is returned.
Status RunDir(const DriveMap& drives, std::string_view pattern, bool recursive, FileWriter& out,
              std::ostream& err);

}  // namespace tabulon
