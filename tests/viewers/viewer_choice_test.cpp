/*
 * Checks how a program's name decides its viewer kind, which commands come first and last for
 * spreadsheets, and how a tool is looked up along a search path. Names match with or without a
 * directory and in either case.
 */
#include "viewers/viewer_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_prefix.h"

namespace tabulon {
namespace {

TEST(ViewerChoice, KindByName) {
  EXPECT_EQ(KindForName("/x/drive_c/viewers/excel.exe"), ViewerKind::kSpreadsheet);
  EXPECT_EQ(KindForName("1-2-3.EXE"), ViewerKind::kSpreadsheet);
  EXPECT_EQ(KindForName("netscape.exe"), ViewerKind::kBrowser);
  EXPECT_EQ(KindForName("IEXPLORE.EXE"), ViewerKind::kBrowser);
  EXPECT_EQ(KindForName("tabulon-viewer"), ViewerKind::kUnknown);
  EXPECT_EQ(ViewerCandidates(ViewerKind::kSpreadsheet).front().front(), "localc");
  EXPECT_EQ(ViewerCandidates(ViewerKind::kSpreadsheet).back().front(), "xdg-open");
}

TEST(ViewerChoice, FindOnPathTakesTheFirstExecutable) {
  testing::TempPrefix p;
  p.File("a/tool", "x");   // not executable
  p.File("b/tool", "x");
  p.Dir("c/tool");         // a directory
  chmod(p.c("b/tool").c_str(), 0755);
  // The folder with the usable tool comes last, so the search must pass both the plain file and
  // the directory.
  std::string path = p.c("a") + ":" + p.c("c") + ":" + p.c("b");
  EXPECT_EQ(FindOnPath("tool", path), p.c("b/tool"));
  EXPECT_FALSE(FindOnPath("missing", path).has_value());
}

}  // namespace
}  // namespace tabulon
