/*
 * Turns one queued read into a finished block. The job calls Read, which has Open climb down from
 * an already open descriptor, comparing each directory passed with the device and inode recorded
 * for it, and then hands the result to the worker's own lister. Rows and failures collect in the
 * read's block, while stat calls are shared through the workers. Listers must exist before the
 * first read, because the worker number indexes them.
 */
#include "interpreter/directory_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interpreter/exit_status.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/stat_no_atime.h"

namespace tabulon {
namespace {

// O_NOFOLLOW makes the open fail when a subdirectory was replaced by a symbolic link after its
// parent was read; O_DIRECTORY does the same for a plain file.
constexpr int kSubdirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

DirectoryRead::~DirectoryRead() {
  if (fd >= 0) close(fd);
}

void DirectoryRead::Run(unsigned worker) { reader->Read(*this, worker); }

DirectoryReader::DirectoryReader(std::string pattern, bool recursive, FileWriter& out,
                                 Workers& workers)
    : pattern_(std::move(pattern)), recursive_(recursive), workers_(workers) {
  scratch_maker_ = [&out] {
    const int fd = out.OpenScratch();
    return fd >= 0 ? fd : OpenTempScratchFile();
  };
  struct stat st;
  // With a relative or empty output name, or a failed stat, out_dir_known_ stays false and no read
  // is put off for the output's sake.
  if (!out.name().empty() && out.name()[0] == '/' &&
      stat(HostDirectoryOf(out.name()).c_str(), &st) == 0) {
    out_dir_known_ = true;
    out_dir_dev_ = st.st_dev;
    out_dir_ino_ = st.st_ino;
  }
}

void DirectoryReader::MakeListers(size_t workers, size_t run_bytes, size_t lendable) {
  lendable_.store(lendable, std::memory_order_relaxed);
  listers_.resize(workers);
  for (auto& lister : listers_)
    lister =
        std::make_unique<Lister>(pattern_, recursive_, run_bytes, &scratch_maker_, &lendable_);
}

uint64_t DirectoryReader::sorted_in_runs() const {
  uint64_t sorted = 0;
  for (const auto& lister : listers_) sorted += lister->sorted_in_runs();
  return sorted;
}

void DirectoryReader::Read(DirectoryRead& read, unsigned worker) const {
  ErrorLog log(&read.block.failures);
  const int fd = Open(read, log);
  if (fd >= 0) {
    // The start's descriptor is the walk's; any other was opened here.
    const bool opened_here = !read.name.empty();
    struct stat st;
    if (FstatNoAtime(fd, &st) != 0) {
      const int error = errno;
      log.Fail(kExitFailed, ErrnoMessage("Cannot read " + read.header, error));
    } else if (out_dir_known_ && !read.handed_as_next && st.st_dev == out_dir_dev_ &&
               st.st_ino == out_dir_ino_) {
      read.outcome = DirectoryRead::kAgain;
    } else {
      // Set before the read is tried, so a directory that opens but cannot be read still counts as
      // opened, with the failure in its block.
      read.outcome = DirectoryRead::kOpened;
      read.dev = st.st_dev;
      read.ino = st.st_ino;
      Lister& lister = *listers_[worker];
      Status s = lister.Read(fd, read.header);
      if (s.ok()) {
        const ShareLooks share = [this](size_t count, const std::function<void(size_t)>& look,
                                        bool at_once) {
          return workers_.ForEach(count, look, at_once);
        };
        lister.List(fd, st, read.at_root, read.header, share, &read.block, log,
                    recursive_ ? &read.subdirs : nullptr);
      } else if (s.error() == EACCES || s.error() == EPERM) {
        log.DirectoryDenied(read.header);
      } else {
        log.Fail(kExitFailed, "Cannot read " + s.message());
      }
    }
    // A descriptor is kept just for opening subdirectories from it, and the read's destructor
    // closes it; without subdirectories it is given up at once.
    if (opened_here && read.outcome == DirectoryRead::kOpened && read.subdirs.size() > 0)
      read.fd = fd;
    else if (opened_here)
      close(fd);
  }
  read.block.text.Finish();
  read.block.status = log.status();
}

// Nothing goes to the log here, since the read is to be tried again; the message waits in no_room.
bool DirectoryReader::NoRoom(DirectoryRead& read, const std::string& header, int error) {
  if (error != EMFILE && error != ENFILE) return false;
  read.outcome = DirectoryRead::kAgain;
  read.no_room = ErrnoMessage("Cannot open " + header, error);
  return true;
}

int DirectoryReader::Open(DirectoryRead& read, ErrorLog& log) {
  int fd = read.anchor;
  for (size_t k = 0; k < read.hops.size(); ++k) {
    const DirectoryRead::Hop& hop = read.hops[k];
    const int next = openat(fd, hop.name.c_str(), kSubdirFlags);
    int error = errno;
    struct stat st;
    const bool opened = next >= 0 && FstatNoAtime(next, &st) == 0;
    if (next >= 0 && !opened) error = errno;
    // On the first hop fd is the anchor, which the read does not own; after that it was opened by
    // this loop. The error is saved beforehand because close may change errno.
    if (k > 0) close(fd);
    if (opened && st.st_dev == hop.dev && st.st_ino == hop.ino) {
      fd = next;
      continue;
    }
    if (next >= 0) close(next);
    // With the header C:\A\B\C and a header_len of 6 this gives C:\A\B, the ancestor that failed.
    const std::string header = read.header.substr(0, hop.header_len);
    if (NoRoom(read, header, error)) return -1;
    read.outcome = DirectoryRead::kLost;
    read.lost_hop = k;
    if (!opened)
      log.Fail(kExitFailed, ErrnoMessage("Cannot open " + header + " again", error));
    else
      log.Fail(kExitFailed, "Directory changed during the listing - " + header);
    return -1;
  }
  if (read.name.empty()) return fd;
  const int opened = openat(fd, read.name.c_str(), kSubdirFlags);
  const int error = errno;
  // Without hops fd is still the anchor and must stay open.
  if (!read.hops.empty()) close(fd);
  if (opened >= 0 || NoRoom(read, read.header, error)) return opened;
  if (error == EACCES || error == EPERM) {
    log.Fail(kExitUnreadable, std::string(kAccessDenied) + read.header);
  } else {
    log.Fail(kExitFailed, ErrnoMessage("Cannot open " + read.header, error));
  }
  return -1;
}

}  // namespace tabulon
