#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <string>

#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// A file that another process is still writing, read as it grows: a line
// comes out only once its end is there, and the last one without an end
// only through Next() once the writer has ended.
TEST(LineReader, FollowsAFileWhileItIsWritten) {
  TempPrefix p;
  const std::string path = p.root() + "/growing";
  std::ofstream out(path, std::ios::binary);
  LineReader reader;
  ASSERT_TRUE(reader.Open(path).ok());
  std::string line;
  EXPECT_FALSE(reader.NextWritten(&line));  // nothing written yet

  const std::pair<std::string, std::vector<std::string>> steps[] = {
      {"first li", {}},
      {"ne\r\nsecond\nthi", {"first line", "second"}},
      {"rd\r", {}},
      {"\n\n", {"third", ""}},
      {std::string(100000, 'x') + "\n", {std::string(100000, 'x')}},
      {"no end", {}},
  };
  for (const auto& [written, lines] : steps) {
    out << written << std::flush;
    std::vector<std::string> read;
    while (reader.NextWritten(&line)) read.push_back(line);
    EXPECT_EQ(read, lines) << "after writing " << written.substr(0, 20);
    EXPECT_TRUE(reader.status().ok());
  }
  out.close();
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line, "no end");
  EXPECT_FALSE(reader.Next(&line));

  // The open file is known apart from one put in its place, and a name that
  // is gone from one that cannot be looked at.
  int error = -1;
  EXPECT_TRUE(reader.IsFileAt(path, &error));
  EXPECT_EQ(error, 0);
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_FALSE(reader.IsFileAt(path, &error));
  EXPECT_EQ(error, 0);
  std::ofstream(path) << "new\n";
  EXPECT_FALSE(reader.IsFileAt(path, &error));
  EXPECT_EQ(error, 0);
  if (geteuid() != 0) {  // root looks into every folder
    ASSERT_EQ(chmod(p.root().c_str(), 0), 0);
    EXPECT_FALSE(reader.IsFileAt(path, &error));
    chmod(p.root().c_str(), 0700);
    EXPECT_EQ(error, EACCES);
  }
}

}  // namespace
}  // namespace tabulon
