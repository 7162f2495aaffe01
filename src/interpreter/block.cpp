/*
 * Gathers lines in memory and, once they pass the limit, moves them to a scratch file a bufferful
 * at a time.
 */
#include "interpreter/block.h"

#include <unistd.h>

#include <cerrno>

namespace tabulon {

BlockText::~BlockText() {
  if (scratch_ >= 0) close(scratch_);
}

void BlockText::WriteLine(std::string_view line) {
  memory_.append(line);
  memory_.append("\r\n");
  size_ += line.size() + 2;
  if (memory_.size() > spill_at_) Spill();
}

void BlockText::Finish() {
  if (scratch_ >= 0) Spill();
}

void BlockText::Spill() {
  if (scratch_ < 0 && status_.ok()) {
    scratch_ = make_scratch_ ? (*make_scratch_)() : -1;
    // Without a scratch file the text stays in memory.
    if (scratch_ < 0) {
      // No later line can pass this limit, so the maker is not asked again.
      spill_at_ = SIZE_MAX;
      return;
    }
  }
  size_t done = 0;
  while (status_.ok() && done < memory_.size()) {
    const ssize_t n = write(scratch_, memory_.data() + done, memory_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      status_ = Status::Errno("cannot write a scratch file", n < 0 ? errno : ENOSPC);
    else
      done += static_cast<size_t>(n);
  }
  // Emptied after a failed write too: status_ then marks the text incomplete, and later spills
  // write nothing.
  memory_.clear();
}

}  // namespace tabulon
