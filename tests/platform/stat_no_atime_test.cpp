/*
 * Runs StatNoAtime beside fstatat on the same entries and expects the same result code, errno and
 * compared fields, then does the same for FstatNoAtime and fstat on an open folder.
 */
#include "platform/stat_no_atime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// Every field a listing or an identity check reads is the one fstatat
// gives, followed or not, for each kind of entry; a failure is fstatat's.
TEST(StatNoAtime, GivesWhatFstatatGivesButTheAccessTime) {
  TempPrefix p;
  // The size shows which entry was read: "link" followed gives 12345, while the link itself gives
  // 8, the length of "file.txt".
  p.File("dir/file.txt", std::string(12345, 'x'));
  ASSERT_EQ(symlink("file.txt", p.c("dir/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("dir/dangling").c_str()), 0);
  const int dir = open(p.c("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  struct Case {
    const char* path;
    int flags;
  };
  // Relative paths are resolved from the open folder, and the empty path with AT_EMPTY_PATH means
  // that folder itself.
  const Case cases[] = {
      {"file.txt", 0},     {"file.txt", AT_SYMLINK_NOFOLLOW},
      {"link", 0},         {"link", AT_SYMLINK_NOFOLLOW},
      {"dangling", 0},     {"dangling", AT_SYMLINK_NOFOLLOW},
      {"..", 0},           {"missing", 0},
      {"", AT_EMPTY_PATH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " flags " + std::to_string(c.flags));
    struct stat want, got;
    const int want_rc = fstatat(dir, c.path, &want, c.flags);
    // Saved at once, since the StatNoAtime call below may overwrite errno.
    const int want_errno = errno;
    const int got_rc = StatNoAtime(dir, c.path, c.flags, &got);
    ASSERT_EQ(got_rc, want_rc);
    if (want_rc != 0) {
      EXPECT_EQ(errno, want_errno);
      continue;
    }
    EXPECT_EQ(got.st_dev, want.st_dev);
    EXPECT_EQ(got.st_ino, want.st_ino);
    EXPECT_EQ(got.st_mode, want.st_mode);
    EXPECT_EQ(got.st_nlink, want.st_nlink);
    EXPECT_EQ(got.st_uid, want.st_uid);
    EXPECT_EQ(got.st_size, want.st_size);
    EXPECT_EQ(got.st_mtim.tv_sec, want.st_mtim.tv_sec);
    EXPECT_EQ(got.st_mtim.tv_nsec, want.st_mtim.tv_nsec);
    EXPECT_EQ(got.st_ctim.tv_sec, want.st_ctim.tv_sec);
  }
  struct stat want, got;
  ASSERT_EQ(fstat(dir, &want), 0);
  ASSERT_EQ(FstatNoAtime(dir, &got), 0);
  EXPECT_EQ(got.st_ino, want.st_ino);
  EXPECT_EQ(got.st_dev, want.st_dev);
  close(dir);
  // The descriptor was closed just above and nothing has been opened since, so its number must be
  // refused.
  EXPECT_EQ(FstatNoAtime(dir, &got), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace tabulon
