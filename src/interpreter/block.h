#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace tabulon {

// The text of one directory's part of a listing, built away from the
// output: in memory, and past `spill_at` bytes in a scratch file, so that a
// huge directory costs no more memory than a small one.
class BlockText {
 public:
  // Opens a new scratch file, owned by the caller; -1 when none can be made.
  using ScratchMaker = std::function<int()>;

  // `make_scratch` (not owned) opens the scratch file when needed.
  BlockText(size_t spill_at, const ScratchMaker* make_scratch)
      : spill_at_(spill_at), make_scratch_(make_scratch) {}
  ~BlockText();
  BlockText(const BlockText&) = delete;
  BlockText& operator=(const BlockText&) = delete;

  // Appends `line` and CR LF.
  void WriteLine(std::string_view line);
  // Puts what is still in memory into the scratch file, when the text has
  // spilled; call once, when the block is complete.
  void Finish();

  bool empty() const { return size_ == 0; }
  // The bytes of the whole text.
  uint64_t size() const { return size_; }
  // The text, when it has not spilled.
  const std::string& memory() const { return memory_; }
  // The scratch file holding the whole text after Finish, or -1 when the
  // text is all in memory.
  int scratch() const { return scratch_; }
  bool spilled() const { return scratch_ >= 0; }
  // The first failure to write the scratch file: the text is incomplete.
  const Status& status() const { return status_; }

 private:
  void Spill();

  size_t spill_at_ = SIZE_MAX;
  const ScratchMaker* make_scratch_ = nullptr;
  std::string memory_;
  int scratch_ = -1;
  uint64_t size_ = 0;
  Status status_;
};

// One directory's part of the listing, built by a worker and written by the
// walk's owner in its place: the rows and the lines around them, the
// failures met on the way, and the subdirectories to walk next.
struct DirectoryBlock {
  DirectoryBlock(size_t spill_at, const BlockText::ScratchMaker* make_scratch)
      : text(spill_at, make_scratch) {}

  BlockText text;
  std::string failures;  // one line each, LF ended
  int status = 0;        // the exit status the failures add up to
  bool matched = false;  // a row was listed (the header came with it)
  uint64_t files = 0, bytes = 0;
};

}  // namespace tabulon
