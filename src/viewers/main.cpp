// The stand-in viewer, linked on drive C as excel.exe, 1-2-3.exe,
// netscape.exe and iexplore.exe. Opens its one argument in the desktop's
// spreadsheet program or web browser.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "viewers/viewer_choice.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const char* path_env = std::getenv("PATH");
  std::string search = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  tabulon::ViewerKind kind = tabulon::KindForName(argv[0]);
  for (const std::vector<std::string>& candidate : tabulon::ViewerCandidates(kind)) {
    std::optional<std::string> found = tabulon::FindOnPath(candidate[0], search);
    if (!found) continue;
    const std::string& program = *found;
    std::vector<char*> args;
    for (const std::string& a : candidate) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(argv[1]);
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0], program.c_str(),
                 std::strerror(errno));
  }
  std::fprintf(stderr,
               "%s: no program to open %s with (install LibreOffice Calc, Gnumeric or a web "
               "browser, or xdg-utils)\n",
               argv[0], argv[1]);
  return 1;
}
