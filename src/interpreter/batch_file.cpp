/*
 * Reads a batch file into one string and cuts such a text into command lines. The lines are views
 * into the text passed in, not copies. That text must therefore outlive them and stay unchanged.
 */
#include "interpreter/batch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drives.h"
#include "platform/text_file.h"

namespace tabulon {

Result<std::string> ReadBatchFile(const DriveMap& drives, std::string_view dos_path) {
  const std::string name(dos_path);
  Result<std::string> host = drives.ToHost(dos_path);
  if (!host.ok()) return Status::Fail("Batch file missing - " + name + ": " + host.message());
  Result<int> opened = OpenRegularFile(host.value(), O_RDONLY);
  if (!opened.ok()) {
    const Status& s = opened.status();
    return Status::Fail(
        (s.error() == EINVAL ? "Cannot read batch file " : "Batch file missing - ") + name,
        s.reason(), s.error());
  }
  const int fd = opened.value();
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      Status failure = Status::Errno("Cannot read batch file " + name, err);
      close(fd);
      return failure;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

std::vector<std::string_view> SplitBatchLines(std::string_view text) {
  // One CR LF anywhere settles the line end for the whole text: "a\nb\r\nc" gives two lines,
  // "a\nb" and "c".
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  const std::string_view end = crlf ? "\r\n" : "\n";
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find(end, pos);
    if (stop == std::string_view::npos) stop = text.size();
    lines.push_back(text.substr(pos, stop - pos));
    // After a last line without an end this steps past the size and stops the loop. A text closed
    // by a line end gives no extra empty line, and an empty text gives none.
    pos = stop + end.size();
  }
  return lines;
}

}  // namespace tabulon
