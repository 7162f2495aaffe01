#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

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

// Output written aside in a scratch file and copied in place later.
TEST(FileWriter, CopiesPartsOfAScratchFileInPlace) {
  TempPrefix p;
  FileWriter out;
  ASSERT_TRUE(out.Create(p.c("out.txt")).ok());
  const int scratch = out.OpenScratch();
  ASSERT_GE(scratch, 0) << "the temporary directory makes no unnamed files";
  {
    FileWriter aside;
    aside.Attach(scratch, out.name());
    aside.Write("0123456789");
    ASSERT_TRUE(aside.Close().ok());
    EXPECT_EQ(aside.written(), 10u);
  }
  struct Case {
    uint64_t offset, length;
  };
  const Case cases[] = {{0, 10}, {3, 4}, {9, 1}, {5, 0}};
  std::string expected;
  for (const Case& c : cases) {
    out.Write("|");
    out.WriteFrom(scratch, c.offset, c.length);
    expected += "|" + std::string("0123456789").substr(c.offset, c.length);
  }
  EXPECT_EQ(out.written(), expected.size());
  // A part that runs past the end of the scratch file is a failure of the
  // output, not a short copy.
  out.WriteFrom(scratch, 8, 5);
  EXPECT_EQ(out.status().error(), EIO);
  out.Write("dropped");
  close(scratch);
  EXPECT_FALSE(out.Close().ok());
  EXPECT_EQ(testing::ReadFile(p.c("out.txt")).substr(0, expected.size()), expected);
  EXPECT_EQ(testing::ReadFile(p.c("out.txt")).find("dropped"), std::string::npos);

  // No scratch file beside a descriptor that the writer was handed.
  FileWriter attached;
  attached.Attach(STDOUT_FILENO, "standard output");
  EXPECT_EQ(attached.OpenScratch(), -1);
}

// Sending written data on to disk as it grows is advice only: the file
// holds the same bytes, after a rewind too, and a descriptor that cannot
// take the advice (a pipe) is written as if none were given.
TEST(FileWriter, WritingBehindChangesNothingWritten) {
  TempPrefix p;
  std::string expected;
  for (int i = 0; expected.size() < (300 << 10); ++i)
    expected += "row " + std::to_string(i) + std::string(static_cast<size_t>(i % 300), '.') + "\n";
  FileWriter out;
  ASSERT_TRUE(out.Create(p.c("behind.txt")).ok());
  out.WriteBehind(1 << 10);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      ASSERT_TRUE(out.Rewind().ok());
    }
    for (size_t at = 0; at < expected.size(); at += 1000)
      out.Write(std::string_view(expected).substr(at, 1000));
    ASSERT_TRUE(out.Flush().ok());
    EXPECT_EQ(testing::ReadFile(p.c("behind.txt")), expected) << "round " << round;
  }
  EXPECT_TRUE(out.Close().ok());

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  FileWriter to_pipe;
  to_pipe.Attach(pipe_fds[1], "pipe");
  to_pipe.WriteBehind(1);
  to_pipe.Write(expected.substr(0, 40000));
  EXPECT_TRUE(to_pipe.Close().ok());
  close(pipe_fds[1]);
  std::string piped(50000, '\0');
  ssize_t n = 0;
  for (ssize_t got; (got = read(pipe_fds[0], &piped[n], piped.size() - n)) > 0;) n += got;
  close(pipe_fds[0]);
  EXPECT_EQ(piped.substr(0, static_cast<size_t>(n)), expected.substr(0, 40000));
}

// Writing on the writer's own thread writes the same bytes in the same
// order as writing on the caller's, through rewinds and copies from another
// file; and a failure there is the writer's by Flush and Close, with the
// same message, and drops what comes after it.
TEST(FileWriter, WritingOnAThreadWritesTheSameAndFailsTheSame) {
  TempPrefix p;
  std::string rows;
  for (int i = 0; rows.size() < (1 << 20); ++i) rows += "row " + std::to_string(i) + "\r\n";
  const int source = open(p.c().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(source, 0);
  ASSERT_EQ(write(source, "<copied>", 8), 8);
  struct Outcome {
    std::string file;
    Status flushed, closed;
    uint64_t written;
  };
  const auto write_all = [&](bool on_thread, const std::string& path) {
    FileWriter out;
    if (on_thread) out.WriteOnThread();
    out.WriteBehind(64 << 10);
    EXPECT_TRUE(out.Create(path).ok());
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        EXPECT_TRUE(out.Rewind().ok());
      }
      for (size_t at = 0; at < rows.size(); at += 999) {
        out.Write(std::string_view(rows).substr(at, 999));
        if (at % (300 * 999) == 0) out.WriteFrom(source, 0, 8);
      }
    }
    Outcome o{"", out.Flush(), Status::Ok(), out.written()};
    o.closed = out.Close();
    o.file = testing::ReadFile(path);
    return o;
  };
  const Outcome here = write_all(false, p.c("here.txt"));
  const Outcome there = write_all(true, p.c("there.txt"));
  EXPECT_TRUE(there.flushed.ok() && there.closed.ok()) << there.closed.message();
  EXPECT_EQ(there.written, here.written);
  EXPECT_TRUE(there.file == here.file) << there.file.size() << " against " << here.file.size();
  close(source);

  for (bool on_thread : {false, true}) {
    SCOPED_TRACE(on_thread ? "on a thread" : "on the caller's");
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    FileWriter out;
    if (on_thread) out.WriteOnThread();
    out.Attach(full, "the full disk");
    for (size_t at = 0; at < rows.size(); at += 999)
      out.Write(std::string_view(rows).substr(at, 999));
    const Status flushed = out.Flush();
    EXPECT_EQ(flushed.error(), ENOSPC) << flushed.message();
    EXPECT_EQ(flushed.message(), "cannot write the full disk: " + std::string(strerror(ENOSPC)));
    out.Write("more");
    EXPECT_EQ(out.Close().error(), ENOSPC);
    close(full);
  }
}

}  // namespace
}  // namespace tabulon

namespace tabulon {
namespace {

TEST(SpecialFiles, AreRefusedForReadingAndWritingWithoutWaiting) {
  testing::TempPrefix p;
  const std::string fifo = p.root() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  // Opened the usual way, a FIFO waits for its other end for good.
  const Case cases[] = {
      {fifo, "a FIFO (named pipe) is in its place, not a file"},
      {"/dev/null", "a device is in its place, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LineReader reader;
    Status s = reader.Open(c.path);
    EXPECT_EQ(s.message(), "cannot open " + c.path + ": " + c.reason);
    FileWriter writer;
    s = writer.Create(c.path);
    EXPECT_EQ(s.message(), "cannot create " + c.path + ": " + c.reason);
    struct stat st;
    ASSERT_EQ(lstat(c.path.c_str(), &st), 0);  // left in its place
    EXPECT_FALSE(S_ISREG(st.st_mode));
  }
}

}  // namespace
}  // namespace tabulon
