#pragma once

#include <string>

namespace tabulon {

class DriveMap;

// The message after a listing that is complete except for folders that
// could not be read: how many there are, then the first few, one to a line,
// by their long DOS paths as the directory list shows them
// ("c:\Archive\My Secret Documents 1996"), then "and N more." when there are
// more. `error_head` is the start of the interpreter's standard error, whose
// "Access denied - PATH" lines name the folders by the short paths of the
// listing; `error_lines` is how many lines it wrote in all. A path that no
// longer names a folder keeps the form the interpreter gave. Lines break at
// CR; control characters in names show as pictures.
std::string UnreadFoldersWarning(const DriveMap& drives, const std::string& error_head,
                                 long error_lines);

}  // namespace tabulon
