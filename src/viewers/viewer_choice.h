#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace tabulon {

// What a stand-in viewer opens its file with.
enum class ViewerKind { kSpreadsheet, kBrowser, kUnknown };

// The kind for the name the viewer was called by: excel.exe and 1-2-3.exe
// are spreadsheets, netscape.exe and iexplore.exe browsers (any case).
ViewerKind KindForName(const std::string& called_as);

// The programs to try for a kind, best first, each as a command and its
// leading arguments; the file's path follows them.
std::vector<std::vector<std::string>> ViewerCandidates(ViewerKind kind);

// What the user should install when no program of `kind` can open a file:
// "install LibreOffice Calc or Gnumeric", "install a web browser ...".
std::string WhatToInstall(ViewerKind kind);

// The first executable named `program` on `search_path` (a PATH value; an
// empty entry is the working directory), or nothing when there is none. A
// `program` holding "/" is not searched for: it is itself, when executable.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path);

// The candidates of `kind` found on `search_path`, in their order, each
// with the found program's path as its first word.
std::vector<std::vector<std::string>> FoundViewers(ViewerKind kind, const std::string& search_path);

// Starts the first of `viewers` (from FoundViewers) that can be started on
// `file`, on its own: in a session of its own, not waited for, its standard
// streams on /dev/null. Returns once it has started. Fails when there is no
// viewer or none starts, with a message for the user that names the file,
// why, and what to install.
Status OpenInViewer(ViewerKind kind, const std::vector<std::vector<std::string>>& viewers,
                    const std::string& file);

}  // namespace tabulon
