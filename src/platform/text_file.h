#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// Reads a file line by line, each line without its LF or CR LF end. A final
// line without a line end still counts. Memory holds one buffer and one line.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a host file; a failure names the file and the system's reason.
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
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  Status status_;
};

// Writes a file through a buffer. Every write after a failure is dropped and
// the first failure is kept, so a caller may check once, at Close().
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates the host file or empties it. Never writes through a link: a
  // symbolic link (or a hard-linked file) in its place is replaced by a new
  // file.
  Status Create(const std::string& host_path);
  // Resolves a DOS path through `drives` and creates or empties that file.
  Status CreateDos(const DriveMap& drives, std::string_view dos_path);
  // Writes descriptor `fd` (not owned, not closed) instead of a named file.
  void Attach(int fd, std::string name);
  void Write(std::string_view text);
  // Writes `text` followed by CR LF.
  void WriteLine(std::string_view text);
  Status Flush();
  // Flushes and closes; reports the first failure of any write or the close.
  Status Close();
  const Status& status() const { return status_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  std::string name_;
  std::string buffer_;
  Status status_;
};

}  // namespace tabulon
