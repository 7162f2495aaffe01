#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tabulon {

// What a stand-in viewer opens its file with.
enum class ViewerKind { kSpreadsheet, kBrowser, kUnknown };

// The kind for the name the viewer was called by: excel.exe and 1-2-3.exe
// are spreadsheets, netscape.exe and iexplore.exe browsers (any case).
ViewerKind KindForName(const std::string& called_as);

// The programs to try for a kind, best first, each as a command and its
// leading arguments; the file's path follows them.
std::vector<std::vector<std::string>> ViewerCandidates(ViewerKind kind);

// The first executable named `program` on `search_path` (a PATH value; an
// empty entry is the working directory), or nothing when there is none. A
// `program` holding "/" is not searched for: it is itself, when executable.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path);

}  // namespace tabulon
