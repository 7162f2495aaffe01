#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "exec/scratch_files.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::InventoryOutcome;
using testing::ReadFile;
using ReportWriterTest = testing::CoreTest;

// A listing already complete when the writer begins (here the one an
// inventory left) is read only by Finish(), which gives the window its turn
// while it works, and writes the same reports as the run that followed it.
TEST_F(ReportWriterTest, AListingReadAtTheEndGivesTheSameReportsAndTheWindowItsTurns) {
  prefix.Dir("Tabulon App");
  for (int d = 0; d < 10; ++d)
    for (int f = 0; f < 300; ++f) prefix.File("big/d" + std::to_string(d) + "/f" + std::to_string(f));
  InventoryOutcome followed = Inventory("c:\\big\\");
  ASSERT_TRUE(followed.status.ok()) << followed.status.message();

  Shared_State& st = SharedState();
  const std::string short_dir = st.Inventory_Dir;
  st.Current_Dir = short_dir + "\\";
  ReportWriter writer(prefix.drives());
  ASSERT_TRUE(writer
                  .Begin(prefix.c("Tabulon App"), "c:\\tabulon app\\", Inventory_Listing,
                         short_dir, "c:\\big\\", short_dir + "\\")
                  .ok());
  writer.Follow(std::chrono::milliseconds(1000));
  EXPECT_EQ(writer.rows(), 0) << "a listing there before the writer began is not followed";
  int turns = 0;
  ASSERT_TRUE(writer.Finish([&] { ++turns; }, std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(writer.rows(), 10 * 300 + 10);
  EXPECT_GE(turns, 2);
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")), followed.text);
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.html")), followed.html);
}

}  // namespace
}  // namespace tabulon
