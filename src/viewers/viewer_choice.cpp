/*
 * Picks a program to show a file with and starts it. The name the viewer was called by gives a
 * kind, the kind gives an ordered list of commands, and FoundViewers keeps those whose program is
 * on the search path. OpenInViewer then tries that list in order until one starts, collecting the
 * reasons of those that did not for its final message.
 */
#include "viewers/viewer_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/text.h"

namespace tabulon {

ViewerKind KindForName(const std::string& called_as) {
  // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
  std::string name = LowerAscii(called_as.substr(called_as.rfind('/') + 1));
  if (name == "excel.exe" || name == "1-2-3.exe") return ViewerKind::kSpreadsheet;
  if (name == "netscape.exe" || name == "iexplore.exe") return ViewerKind::kBrowser;
  return ViewerKind::kUnknown;
}

std::vector<std::vector<std::string>> ViewerCandidates(ViewerKind kind) {
  switch (kind) {
    case ViewerKind::kSpreadsheet:
      return {{"localc"}, {"libreoffice", "--calc"}, {"gnumeric"}, {"xdg-open"}};
    case ViewerKind::kBrowser:
      return {{"xdg-open"}, {"sensible-browser"}, {"chromium"}, {"firefox"}};
    case ViewerKind::kUnknown:
      break;
  }
  return {{"xdg-open"}};
}

std::string WhatToInstall(ViewerKind kind) {
  switch (kind) {
    case ViewerKind::kSpreadsheet:
      return "install LibreOffice Calc or Gnumeric";
    case ViewerKind::kBrowser:
      return "install a web browser (Firefox or Chromium)";
    case ViewerKind::kUnknown:
      break;
  }
  return "install xdg-utils";
}

std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path) {
  if (program.find('/') != std::string::npos) {
    if (access(program.c_str(), X_OK) != 0) return std::nullopt;
    return program;
  }
  size_t pos = 0;
  // The bound is inclusive so that a trailing ":" still yields its empty last entry; an empty
  // search path likewise yields one entry, the working directory.
  while (pos <= search_path.size()) {
    size_t end = search_path.find(':', pos);
    if (end == std::string::npos) end = search_path.size();
    std::string dir(end > pos ? search_path.substr(pos, end - pos) : std::string(1, '.'));
    std::string candidate = dir + "/" + program;
    struct stat st;
    // A directory can pass the X_OK test too, so the candidate must also be a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    pos = end + 1;
  }
  return std::nullopt;
}

std::vector<std::vector<std::string>> FoundViewers(ViewerKind kind,
                                                   const std::string& search_path) {
  std::vector<std::vector<std::string>> found;
  for (std::vector<std::string> candidate : ViewerCandidates(kind)) {
    std::optional<std::string> program = FindOnPath(candidate[0], search_path);
    if (!program) continue;
    // Only the command word is replaced; leading arguments such as "--calc" stay in place for the
    // launch.
    candidate[0] = *program;
    found.push_back(std::move(candidate));
  }
  return found;
}

Status OpenInViewer(ViewerKind kind, const std::vector<std::vector<std::string>>& viewers,
                    const std::string& file) {
  // This form of the name goes into messages only; the viewer receives the path unchanged.
  const std::string name = ShowControlCharacters(file.substr(file.rfind('/') + 1));
  const char* what = kind == ViewerKind::kBrowser ? "web browser" : "spreadsheet program";
  std::string failures;
  for (const std::vector<std::string>& viewer : viewers) {
    SpawnRequest request;
    request.program = viewer[0];
    request.args.assign(viewer.begin() + 1, viewer.end());
    request.args.push_back(file);
    Status s = SpawnDetached(request);
    // Success means started, not that the file was shown: a program that starts and then rejects
    // the file does not bring the next one into play.
    if (s.ok()) return s;
    if (!failures.empty()) failures += "; ";
    failures +=
        ShowControlCharacters(viewer[0].substr(viewer[0].rfind('/') + 1) + ": " + s.reason());
  }
  // Each failed start adds text, so an empty string here means that the list itself was empty.
  if (failures.empty())
    return Status::Fail("No " + std::string(what) + " to open " + name + ": " +
                        WhatToInstall(kind) + ".");
  return Status::Fail("No " + std::string(what) + " could open " + name + " (" + failures +
                      "): " + WhatToInstall(kind) + ".");
}

}  // namespace tabulon
