/*
 * Runs DOS command lines through a batch file and checks what they leave on the drive. RunBatch
 * writes the lines to c:\tabulon_.bat and has the runner start Batch_Command_Line. Its own status
 * reports whether the batch could be written, while runner.last().start reports whether the
 * program started.
 */
#include "exec/exec_cmd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::ReadFile;
using ExecCmd = testing::CoreTest;

TEST_F(ExecCmd, TwoBatchRunsInARowEachSeeTheirOwnListing) {
  prefix.File("one/a.txt", "1");
  prefix.File("two/b.txt", "22");
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\one\\*.* /s > c:\\tabulon0.dir"}).ok());
  ASSERT_TRUE(runner.last().start.ok()) << runner.last().start.message();
  EXPECT_NE(ReadFile(prefix.c("tabulon0.dir")).find("a.txt"), std::string::npos);
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\two\\*.* /s > c:\\tabulon0.dir"}).ok());
  std::string second = ReadFile(prefix.c("tabulon0.dir"));
  EXPECT_NE(second.find("b.txt"), std::string::npos);
  // Both runs redirect to the same file, so a.txt here could only be left over from the first
  // listing.
  EXPECT_EQ(second.find("a.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(prefix.c("tabulon_.bat")), "dir c:\\two\\*.* /s > c:\\tabulon0.dir\r\n");
}

TEST_F(ExecCmd, AProgramThatCannotBeStartedReturnsAtOnce) {
  prefix.File("tabulon0.dir", "old listing");
  ASSERT_EQ(unlink(prefix.c("command.com").c_str()), 0);
  ASSERT_TRUE(RunBatch(exec, {"dir c:\\*.* /s > c:\\tabulon0.dir"}).ok());
  EXPECT_FALSE(runner.last().start.ok());
  // The redirection belongs to the program that never started, so the old listing is not even
  // truncated.
  EXPECT_EQ(ReadFile(prefix.c("tabulon0.dir")), "old listing");

  prefix.File("command.com", "not a program");
  // Without an execute bit the file exists but cannot be executed, unlike the missing file above.
  chmod(prefix.c("command.com").c_str(), 0644);
  runner.ExecCmd(Batch_Command_Line);
  EXPECT_FALSE(runner.last().start.ok());
  EXPECT_EQ(ReadFile(prefix.c("tabulon0.dir")), "old listing");
}

TEST_F(ExecCmd, CleanUpDeletesTheListingsAndLeavesCdInTheBatch) {
  prefix.File("tabulon0.dir", "x");
  prefix.File("tabulon2.dir", "x");  // no search listing: its del only complains
  ASSERT_TRUE(CleanUpScratch(exec).ok());
  ASSERT_EQ(runner.commands, std::vector<std::string>{Batch_Command_Line});
  EXPECT_EQ(runner.batches[0],
            "del c:\\tabulon0.dir\r\ndel c:\\tabulon1.dir\r\ndel c:\\tabulon2.dir\r\n");
  EXPECT_FALSE(testing::FileExists(prefix.c("tabulon0.dir")));
  EXPECT_FALSE(testing::FileExists(prefix.c("tabulon2.dir")));
  // The batch is rewritten after the deletions ran, and the single recorded command shows that
  // this cd was not run.
  EXPECT_EQ(ReadFile(prefix.c("tabulon_.bat")), "cd \\\r\n");
}

TEST_F(ExecCmd, UnwritableBatchFileRunsNothing) {
  prefix.Dir("tabulon_.bat");  // a directory where the batch file should be
  runner.set_forward(false);
  Status s = RunBatch(exec, {"dir c:\\*.*"});
  EXPECT_FALSE(s.ok());
  // The message gives the DOS path, not the host path.
  EXPECT_NE(s.message().find("c:\\tabulon_.bat"), std::string::npos) << s.message();
  EXPECT_TRUE(runner.commands.empty());
}

}  // namespace
}  // namespace tabulon
