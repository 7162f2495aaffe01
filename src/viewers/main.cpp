// The stand-in viewer, linked on drive C as excel.exe, 1-2-3.exe,
// netscape.exe and iexplore.exe. Opens its one argument in the desktop's
// web browser, or, called as a spreadsheet, the typed workbook made from it
// (a text report) in a spreadsheet program.
//
// It ends as soon as the program it found has started: with 0, or with 1
// and one line on standard error that tells the user why nothing opened and
// what to install. The interpreter waits for it and passes that line on.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "viewers/viewer_choice.h"
#include "viewers/workbook.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  // Dates in a text report are in the locale's short form.
  std::setlocale(LC_ALL, "");
  const char* path_env = std::getenv("PATH");
  const std::string search = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  const tabulon::ViewerKind kind = tabulon::KindForName(argv[0]);
  const std::vector<std::vector<std::string>> viewers = tabulon::FoundViewers(kind, search);
  std::string file = argv[1];
  // Nothing to open it with: say so before a workbook is made for nothing.
  if (kind == tabulon::ViewerKind::kSpreadsheet && !viewers.empty()) {
    const std::string workbook = tabulon::WorkbookPathFor(file);
    if (tabulon::WorkbookIsStale(file, workbook)) {
      tabulon::Status made = tabulon::MakeWorkbook(file, workbook);
      if (!made.ok()) {
        std::fprintf(stderr, "The workbook could not be made: %s\n",
                     tabulon::ShowControlCharacters(made.message()).c_str());
        return 1;
      }
    }
    file = workbook;
  }
  tabulon::Status opened = tabulon::OpenInViewer(kind, viewers, file);
  if (!opened.ok()) {
    std::fprintf(stderr, "%s\n", opened.message().c_str());
    return 1;
  }
  return 0;
}
