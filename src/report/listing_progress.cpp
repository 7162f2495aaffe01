#include "report/listing_progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/listing_layout.h"

namespace tabulon {
namespace {

constexpr size_t kChunk = 1 << 20;
constexpr int kChunksPerUpdate = 4;

// A listing row: the date columns hold "mm-dd-yy" and it is not "." or "..".
bool IsRow(const char* line, size_t size) {
  if (size > 0 && line[size - 1] == '\r') --size;
  if (size <= kLongNameAt || line[0] == '.') return false;
  const char* date = line + kDateAt;
  return date[2] == '-' && date[5] == '-' && date[0] >= '0' && date[0] <= '9';
}

}  // namespace

void ListingProgress::Count(const char* data, size_t size) {
  size_t pos = 0;
  while (pos < size) {
    const void* nl = memchr(data + pos, '\n', size - pos);
    if (!nl) {
      partial_.append(data + pos, size - pos);
      return;
    }
    size_t end = static_cast<size_t>(static_cast<const char*>(nl) - data);
    if (!partial_.empty()) {
      partial_.append(data + pos, end - pos);
      rows_ += IsRow(partial_.data(), partial_.size());
      partial_.clear();
    } else {
      rows_ += IsRow(data + pos, end - pos);
    }
    pos = end + 1;
  }
}

long ListingProgress::Update() {
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return rows_;
  std::vector<char> buf(kChunk);
  for (int i = 0; i < kChunksPerUpdate; ++i) {
    ssize_t n = pread(fd, buf.data(), buf.size(), offset_);
    if (n <= 0) break;
    offset_ += n;
    Count(buf.data(), static_cast<size_t>(n));
  }
  close(fd);
  return rows_;
}

}  // namespace tabulon
