#include "exec/exec_cmd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadFile;
using testing::TempPrefix;

TEST(ExecCmd, TwoBatchRunsInARowEachSeeTheirOwnListing) {
  TempPrefix p;
  p.File("one/a.txt", "1");
  p.File("two/b.txt", "22");
  ProcessRunner runner(p.drives());
  ExecContext exec{p.drives(), runner};
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\one\\*.* /s > c:\\tabulon0.dir"}).ok());
  ASSERT_TRUE(runner.last().start.ok()) << runner.last().start.message();
  EXPECT_NE(ReadFile(p.c("tabulon0.dir")).find("a.txt"), std::string::npos);
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\two\\*.* /s > c:\\tabulon0.dir"}).ok());
  std::string second = ReadFile(p.c("tabulon0.dir"));
  EXPECT_NE(second.find("b.txt"), std::string::npos);
  EXPECT_EQ(second.find("a.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(p.c("tabulon_.bat")), "dir c:\\two\\*.* /s > c:\\tabulon0.dir\r\n");
}

TEST(ExecCmd, AProgramThatCannotBeStartedReturnsAtOnce) {
  TempPrefix p;
  p.File("tabulon0.dir", "old listing");
  ASSERT_EQ(unlink(p.c("command.com").c_str()), 0);
  ProcessRunner runner(p.drives());
  ExecContext exec{p.drives(), runner};
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\*.* /s > c:\\tabulon0.dir"}).ok());
  EXPECT_FALSE(runner.last().start.ok());
  EXPECT_EQ(ReadFile(p.c("tabulon0.dir")), "old listing");

  p.File("command.com", "not a program");
  chmod(p.c("command.com").c_str(), 0644);
  runner.ExecCmd(Batch_Command_Line);
  EXPECT_FALSE(runner.last().start.ok());
  EXPECT_EQ(ReadFile(p.c("tabulon0.dir")), "old listing");
}

TEST(ExecCmd, CleanUpDeletesTheListingsAndLeavesCdInTheBatch) {
  TempPrefix p;
  p.File("tabulon0.dir", "x");
  p.File("tabulon2.dir", "x");  // no search listing: its del only complains
  testing::RecordingRunner runner(p.drives(), true);
  ExecContext exec{p.drives(), runner};
  ASSERT_TRUE(CleanUpScratch(exec).ok());
  ASSERT_EQ(runner.commands, std::vector<std::string>{Batch_Command_Line});
  EXPECT_EQ(runner.batches[0],
            "del c:\\tabulon0.dir\r\ndel c:\\tabulon1.dir\r\ndel c:\\tabulon2.dir\r\n");
  EXPECT_FALSE(testing::FileExists(p.c("tabulon0.dir")));
  EXPECT_FALSE(testing::FileExists(p.c("tabulon2.dir")));
  EXPECT_EQ(ReadFile(p.c("tabulon_.bat")), "cd \\\r\n");
}

TEST(ExecCmd, UnwritableBatchFileRunsNothing) {
  TempPrefix p;
  p.Dir("tabulon_.bat");  // a directory where the batch file should be
  testing::RecordingRunner runner(p.drives(), false);
  ExecContext exec{p.drives(), runner};
  Status s = RunBatch(exec, {"dir c:\\*.*"});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("c:\\tabulon_.bat"), std::string::npos) << s.message();
  EXPECT_TRUE(runner.commands.empty());
}

}  // namespace
}  // namespace tabulon
