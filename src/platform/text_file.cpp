#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/drives.h"
#include "platform/hand_off_thread.h"

namespace tabulon {
namespace {
constexpr size_t kChunk = 1 << 16;
// What the buffer holds, on the caller's thread, before a Write sends it
// to the file.
constexpr size_t kFlushAt = 1 << 16;
// What the buffer holds before it is handed to the writer's thread.
constexpr size_t kThreadChunk = 1 << 18;

// A failure whose reason() is the system's text for `error`; the caller
// names what failed.
Status SystemReason(int error) { return Status::Errno("", error); }

// Takes an open descriptor that must be a regular file: clears O_NONBLOCK
// and returns it, or closes it and fails with the reason (a FIFO, a device).
Result<int> KeepRegular(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // Saved first, as close() may overwrite errno.
    const int err = errno;
    close(fd);
    return SystemReason(err);
  }
  const std::string refused = NotRegularReason(st.st_mode);
  if (!refused.empty()) {
    close(fd);
    return Status::Fail(refused, refused, EINVAL);
  }
  // Non-blocking mode matters only while opening; it is taken off so that later reads and writes
  // block as usual.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    close(fd);
    return SystemReason(err);
  }
  return fd;
}

// Opens `path` for writing from its start without ever writing through a
// link: a symbolic link or a file with other hard links in its place is
// removed first, and the file made anew. A special file (a FIFO, a device)
// in its place is refused and never opened for writing: it is opened
// without waiting (O_NONBLOCK) only to be looked at, or not at all when
// lstat already tells.
Result<int> OpenFresh(const std::string& path) {
  // O_EXCL makes the open fail with EEXIST when the name is taken, even by a dangling symbolic
  // link, so a success here means a new file.
  const int create = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  // Another process may change the name between two steps. A round that finds it gone, or that has
  // just removed a link, starts over with the exclusive create; after three such rounds the result
  // is EEXIST.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path.c_str(), create, 0644);
    if (fd >= 0) return KeepRegular(fd);
    if (errno != EEXIST) return SystemReason(errno);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) {
      if (unlink(path.c_str()) != 0) return SystemReason(errno);
      continue;
    }
    const std::string refused = NotRegularReason(st.st_mode);
    // A directory is let through here, so that the open for writing below fails with the system's
    // own error for it.
    if (!refused.empty() && !S_ISDIR(st.st_mode)) return Status::Fail(refused, refused, EINVAL);
    // O_TRUNC only once the descriptor is known to be a regular file.
    fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) return SystemReason(errno);
    Result<int> kept = KeepRegular(fd);
    if (kept.ok() && ftruncate(kept.value(), 0) != 0) {
      const int err = errno;
      close(kept.value());
      return SystemReason(err);
    }
    return kept;
  }
  return SystemReason(EEXIST);
}

}  // namespace

Result<int> OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return SystemReason(errno);
  return KeepRegular(fd);
}

std::string NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return std::string();
  if (S_ISFIFO(mode)) return "a FIFO (named pipe) is in its place, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device is in its place, not a file";
  if (S_ISSOCK(mode)) return "a socket is in its place, not a file";
  if (S_ISDIR(mode)) return strerror(EISDIR);
  if (S_ISLNK(mode)) return "a symbolic link is in its place, not a file";
  return "something other than a file is in its place";
}

LineReader::~LineReader() { Close(); }

Status LineReader::Open(const std::string& host_path) {
  Close();
  name_ = host_path;
  buffer_.clear();
  pos_ = end_ = 0;
  eof_ = false;
  status_ = Status::Ok();
  Result<int> kept = OpenRegularFile(host_path, O_RDONLY);
  if (!kept.ok())
    return Status::Fail("cannot open " + host_path, kept.status().reason(), kept.status().error());
  fd_ = kept.value();
  return Status::Ok();
}

Status LineReader::OpenDos(const DriveMap& drives, std::string_view dos_path) {
  Result<std::string> host = drives.ToHost(dos_path);
  const std::string what = "cannot open " + std::string(dos_path);
  if (!host.ok()) return Status::Fail(what, host.message(), host.status().error());
  Status s = Open(host.value());
  // Open() names the host path in its message, so only its reason and error number are taken over
  // and put after the DOS path.
  if (!s.ok()) return Status::Fail(what, s.reason(), s.error());
  name_ = std::string(dos_path);  // read failures name the file as the caller does
  return s;
}

void LineReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool LineReader::Fill() {
  if (eof_ || fd_ < 0) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // The buffer only grows: a file followed while it is written is read a
  // few bytes at a time, and each read need not clear a chunk first.
  if (buffer_.size() < end_ + kChunk) buffer_.resize(end_ + kChunk);
  ssize_t n;
  do {
    n = read(fd_, buffer_.data() + end_, kChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int err = errno;
    status_ = Status::Errno("cannot read " + name_, err);
    eof_ = true;
    return false;
  }
  end_ += static_cast<size_t>(n);
  if (n == 0) eof_ = true;
  return n > 0;
}

bool LineReader::AtEnd() {
  if (pos_ < end_) return false;
  return !Fill();
}

bool LineReader::TakeWholeLine(std::string* line) {
  const char* start = buffer_.data() + pos_;
  size_t avail = end_ - pos_;
  const void* nl = avail ? memchr(start, '\n', avail) : nullptr;
  if (!nl) return false;
  size_t len = static_cast<const char*>(nl) - start;
  line->assign(start, len);
  pos_ += len + 1;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool LineReader::Next(std::string* line) {
  for (;;) {
    if (TakeWholeLine(line)) return true;
    if (!Fill()) {
      if (pos_ >= end_) return false;
      line->assign(buffer_.data() + pos_, end_ - pos_);
      pos_ = end_;
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
  }
}

bool LineReader::NextWritten(std::string* line) {
  for (;;) {
    if (TakeWholeLine(line)) return true;
    if (!Fill()) {
      // Clearing the mark lets the next call read again from where the file ended. After a read
      // error it stays set, so the failure is final.
      if (status_.ok()) eof_ = false;  // the writer may add more
      return false;
    }
  }
}

bool LineReader::IsFileAt(const std::string& host_path, int* error) const {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  struct stat open_st, path_st;
  if (fd_ < 0) return false;
  if (fstat(fd_, &open_st) != 0 || stat(host_path.c_str(), &path_st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) *error = errno;
    return false;
  }
  // Device and inode together identify a file, whatever name it is reached by.
  return open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

// The thread that writes a FileWriter's buffers out, the one buffer handed
// to it, and the first failure to write one; the thread's between
// HandOffThread::Hand and WaitIdle.
struct FileWriter::Background {
  explicit Background(FileWriter* writer)
      : thread([this, writer] {
          if (failure.ok()) writer->WriteOut(&pending, &failure);
          pending.clear();
        }) {}
  std::string pending;
  Status failure;
  HandOffThread thread;  // last, so that it ends before the rest goes
};

FileWriter::FileWriter() = default;
FileWriter::~FileWriter() { Close(); }

Status FileWriter::Create(const std::string& host_path) {
  Close();
  name_ = host_path;
  status_ = Status::Ok();
  flushed_ = behind_from_ = 0;
  Result<int> fd = OpenFresh(host_path);
  if (!fd.ok()) {
    status_ = Status::Fail("cannot create " + host_path, fd.status().reason(), fd.status().error());
    return status_;
  }
  fd_ = fd.value();
  owned_ = true;
  return Status::Ok();
}

Status FileWriter::CreateDos(const DriveMap& drives, std::string_view dos_path) {
  Result<std::string> host = drives.ToHost(dos_path);
  const std::string what = "cannot create " + std::string(dos_path);
  if (!host.ok()) {
    status_ = Status::Fail(what, host.message(), host.status().error());
    return status_;
  }
  Status s = Create(host.value());
  if (!s.ok()) status_ = Status::Fail(what, s.reason(), s.error());
  return status_;
}

void FileWriter::Attach(int fd, std::string name) {
  Close();
  fd_ = fd;
  owned_ = false;
  name_ = std::move(name);
  status_ = Status::Ok();
  // A pipe has no offset: lseek gives -1 there, and counting starts at 0.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  flushed_ = behind_from_ = at > 0 ? static_cast<uint64_t>(at) : 0;
}

void FileWriter::Write(std::string_view text) {
  if (!status_.ok() || fd_ < 0) return;
  written_ += text.size();
  buffer_.append(text);
  if (!on_thread_ && buffer_.size() >= kFlushAt) Flush();
  if (on_thread_ && buffer_.size() >= kThreadChunk) HandToThread();
}

void FileWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

Status FileWriter::Flush() {
  WaitForThread();
  if (!status_.ok() || fd_ < 0) {
    buffer_.clear();
    return status_;
  }
  WriteOut(&buffer_, &status_);
  return status_;
}

void FileWriter::WriteOut(std::string* data, Status* failure) {
  size_t done = 0;
  while (done < data->size()) {
    ssize_t n = write(fd_, data->data() + done, data->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *failure = Status::Errno("cannot write " + name_, n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
  }
  Sent(done);
  data->clear();
}

void FileWriter::HandToThread() {
  if (!background_) {
    background_ = std::make_unique<Background>(this);
    if (!background_->thread.Start()) {
      background_.reset();
      on_thread_ = false;  // no thread to be had: written here, as without one
      Flush();
      return;
    }
  }
  WaitForThread();
  if (!status_.ok()) {
    buffer_.clear();
    return;
  }
  background_->pending.swap(buffer_);
  background_->thread.Hand();
}

void FileWriter::WaitForThread() {
  if (!background_) return;
  background_->thread.WaitIdle();
  if (!background_->failure.ok() && status_.ok()) status_ = background_->failure;
}

void FileWriter::StopThread() {
  if (!background_) return;
  WaitForThread();
  background_.reset();
}

void FileWriter::Sent(uint64_t n) {
  flushed_ += n;
  // Whole pages only: the last one may still be written into.
  const uint64_t until = flushed_ & ~uint64_t{4095};
  if (behind_every_ == 0 || until < behind_from_ + behind_every_) return;
  // Only advice: a failure here changes nothing written (nor is a failure
  // to reach the disk told anywhere without a sync).
  (void)sync_file_range(fd_, static_cast<off_t>(behind_from_),
                        static_cast<off_t>(until - behind_from_), SYNC_FILE_RANGE_WRITE);
  behind_from_ = until;
}

void FileWriter::WriteFrom(int fd, uint64_t offset, uint64_t length) {
  const bool long_text = length >= kFlushAt;
  std::string piece;
  while (length > 0 && status_.ok() && fd_ >= 0) {
    piece.resize(static_cast<size_t>(std::min<uint64_t>(length, kFlushAt)));
    const ssize_t n = pread(fd, piece.data(), piece.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // 0: the source ended early
      const int error = n < 0 ? errno : EIO;
      Flush();  // what came before is written whole
      return Fail(Status::Errno("cannot read what is to be written to " + name_, error));
    }
    Write(std::string_view(piece.data(), static_cast<size_t>(n)));
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  // Written at once, a text this long would have left nothing in the buffer.
  if (long_text && !on_thread_) Flush();
}

Status FileWriter::Rewind() {
  WaitForThread();
  buffer_.clear();
  written_ = flushed_ = behind_from_ = 0;
  if (fd_ < 0 || !status_.ok()) return status_;
  if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
    const int err = errno;
    status_ = Status::Errno("cannot write " + name_, err);
  }
  return status_;
}

void FileWriter::Fail(const Status& failure) {
  WaitForThread();
  if (status_.ok()) status_ = failure;
  buffer_.clear();
}

int FileWriter::OpenScratch() const {
  // Only for an owned file is name_ a host path; for an attached descriptor it is whatever label
  // the caller gave.
  if (!owned_ || fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  return open(HostDirectoryOf(name_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

Status FileWriter::Close() {
  if (fd_ < 0) return status_;
  Flush();
  StopThread();
  if (owned_ && close(fd_) != 0 && status_.ok()) {
    const int err = errno;
    status_ = Status::Errno("cannot write " + name_, err);
  }
  fd_ = -1;
  owned_ = false;
  return status_;
}

int OpenTempScratchFile() {
  constexpr int kFlags = O_TMPFILE | O_RDWR | O_CLOEXEC;
  const char* tmp = getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  int fd = open(dir.c_str(), kFlags, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = dir + "/tabulon-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace tabulon
