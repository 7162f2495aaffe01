#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// Why a file of mode `mode` (st_mode) is refused where a regular file
// belongs: "a FIFO (named pipe) is in its place, not a file", a device, a
// socket, a directory; "" for a regular file.
std::string NotRegularReason(mode_t mode);

// Opens `path` with `flags` (and `mode`, for O_CREAT) as a regular file
// only: it is opened without waiting, so that a FIFO or a device in its
// place is looked at and refused, never waited on or read. The descriptor
// (close-on-exec, blocking) on success; else a failure whose reason says why
// and whose error is the system's, or EINVAL for a refused file.
Result<int> OpenRegularFile(const std::string& path, int flags, mode_t mode = 0);

// A new scratch file in the temporary directory ($TMPDIR, else /tmp), open
// for reading and writing, already without a name; -1 when none can be made.
int OpenTempScratchFile();

// Reads a file line by line, each line without its LF or CR LF end. A final
// line without a line end still counts. Memory holds one buffer and one line.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a host file; a failure names the file and the system's reason.
  // Only a regular file is read: a FIFO or a device is refused, without
  // waiting for a writer.
  Status Open(const std::string& host_path);
  // Resolves a DOS path through `drives` and opens it; read failures then
  // name the DOS path.
  Status OpenDos(const DriveMap& drives, std::string_view dos_path);
  // True when no further line can be read (end of file, or a read error
  // that status() then reports).
  bool AtEnd();
  // Reads the next line into *line; false at the end or on a read error.
  bool Next(std::string* line);
  // For a file that another process is still writing: reads the next line
  // only once its line end is written. False when no whole line is there yet
  // (the part read is kept, and a later call goes on from there once more is
  // written) or on a read error. Next() reads the rest, a final line without
  // a line end included, once the writer has ended.
  bool NextWritten(std::string* line);
  // True when the open file is still the one at `host_path` (not removed or
  // replaced since it was opened). When either cannot be looked at for a
  // reason other than the name being gone, false with *error (when given)
  // set to that errno; otherwise *error is 0.
  bool IsFileAt(const std::string& host_path, int* error = nullptr) const;
  bool is_open() const { return fd_ >= 0; }
  // The first read failure, if any.
  const Status& status() const { return status_; }
  void Close();

 private:
  bool Fill();
  // Takes a line whose end is in the buffer; false when there is none.
  bool TakeWholeLine(std::string* line);
  int fd_ = -1;
  std::string name_;
  std::string buffer_;  // read bytes are [pos_, end_); the rest is room
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  Status status_;
};

// Writes a file through a buffer. Every write after a failure is dropped and
// the first failure is kept, so a caller may check once, at Close().
class FileWriter {
 public:
  FileWriter();
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates the host file or empties it. Never writes through a link: a
  // symbolic link (or a hard-linked file) in its place is replaced by a new
  // file. A special file in its place (a FIFO, a device) is refused and left
  // as it is, without waiting for a reader.
  Status Create(const std::string& host_path);
  // Resolves a DOS path through `drives` and creates or empties that file.
  Status CreateDos(const DriveMap& drives, std::string_view dos_path);
  // Writes descriptor `fd` (not owned, not closed) instead of a named file.
  void Attach(int fd, std::string name);
  // From now on, each time another `every` bytes have gone to the file,
  // starts writing them to disk without waiting for it. A large file then
  // reaches the disk as it grows instead of all at once when it is renamed
  // over another or synced (which a file system may do on the caller's
  // time). Advice only: where the file cannot take it (a pipe, a file
  // system without it), nothing changes. Offsets count from where the file
  // stood when created or attached.
  void WriteBehind(uint64_t every) { behind_every_ = every; }
  // From now on (and across Create and Attach), the buffer is written out,
  // in larger pieces, on a thread of the writer's own while the caller
  // fills the next, so that the caller does not wait for the system to copy
  // it. A failure there is this writer's from the caller's next piece on,
  // and is certain to show by the end of Flush() or Close().
  void WriteOnThread() { on_thread_ = true; }
  void Write(std::string_view text);
  // Writes `text` followed by CR LF.
  void WriteLine(std::string_view text);
  // Writes `length` bytes of descriptor `fd` (not owned) from `offset` on,
  // after what was written before, through the buffer: the file is then as
  // long as after a Write of those bytes. Failing to read them counts as
  // failing to write this file.
  void WriteFrom(int fd, uint64_t offset, uint64_t length);
  Status Flush();
  // Flushes and closes; reports the first failure of any write or the close.
  Status Close();
  // Empties the file and writes from its start again, as if new; for a
  // scratch file whose contents are no longer needed.
  Status Rewind();
  // Takes `failure` as this writer's failure unless it has one already;
  // every write after it is dropped.
  void Fail(const Status& failure);
  const Status& status() const { return status_; }
  // The bytes handed to Write and WriteFrom so far, flushed or not.
  uint64_t written() const { return written_; }
  // The name that failures are told under: the host path of a created file.
  const std::string& name() const { return name_; }
  // A new unnamed file in the directory of the created file (gone once
  // closed), open for reading and writing and owned by the caller; -1 with
  // errno set for an attached descriptor or where the file system cannot
  // make one.
  int OpenScratch() const;

 private:
  // Counts `n` bytes more written to the file, and sends on to disk what
  // WriteBehind asks for.
  void Sent(uint64_t n);
  // Writes `data` to the file and empties it; the first failure becomes
  // *failure. Runs on the caller's thread or the writer's own.
  void WriteOut(std::string* data, Status* failure);
  // With WriteOnThread: hands the full buffer to the writer's thread, once
  // that is done with the one before.
  void HandToThread();
  // With WriteOnThread: waits until the writer's thread is done, and takes
  // its failure; afterwards only the caller touches the file.
  void WaitForThread();
  // Ends the writer's thread, once it is done.
  void StopThread();

  struct Background;

  int fd_ = -1;
  bool owned_ = false;
  std::string name_;
  std::string buffer_;
  uint64_t written_ = 0;
  uint64_t flushed_ = 0;       // the file's offset after what was written
  uint64_t behind_from_ = 0;   // what is not yet sent on to disk begins here
  uint64_t behind_every_ = 0;  // 0: left to the kernel
  bool on_thread_ = false;
  // The writer's thread, from its first piece until Close. While it runs,
  // fd_, name_ and the offsets above are the thread's between HandToThread
  // and the next WaitForThread.
  std::unique_ptr<Background> background_;
  Status status_;
};

}  // namespace tabulon
