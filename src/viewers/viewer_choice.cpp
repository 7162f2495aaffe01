#include "viewers/viewer_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"

namespace tabulon {

ViewerKind KindForName(const std::string& called_as) {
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

std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path) {
  if (program.find('/') != std::string::npos) {
    if (access(program.c_str(), X_OK) != 0) return std::nullopt;
    return program;
  }
  size_t pos = 0;
  while (pos <= search_path.size()) {
    size_t end = search_path.find(':', pos);
    if (end == std::string::npos) end = search_path.size();
    std::string dir(end > pos ? search_path.substr(pos, end - pos) : std::string(1, '.'));
    std::string candidate = dir + "/" + program;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace tabulon
