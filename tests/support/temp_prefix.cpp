/*
 * Builds a throwaway drive prefix for a test, fills it with files of known times and reads back
 * what programs left there. The constructor makes the temporary directory, writes a viewer script
 * that logs its calls, lets EnsurePrefix set up the prefix and then points z: at the temporary
 * directory. The destructor deletes the tree in two passes. The recording runner finds the batch
 * file through the drive map and copies it before a command is forwarded.
 */
#include "support/temp_prefix.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/prefix.h"
#include "support/wait_for.h"

namespace tabulon::testing {
namespace {

std::string MakeTempDir() {
  const char* tmp = getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the directory would be made directly under "/".
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tabulon-test-XXXXXX";
  // mkdtemp writes the final name over the X characters in place, so `templ` is the finished path
  // afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  return templ;
}

int RemoveOne(const char* path, const struct stat*, int type, struct FTW*) {
  // chmod follows a link: a link's target (a drive's root, "/" or the home
  // of a prefix the program made) must never be touched.
  if (type != FTW_SL && type != FTW_SLN) chmod(path, 0700);
  // A failed remove returns nonzero, which stops the nftw walk; RemoveAt then takes what is left.
  return remove(path);
}

// Removes entry `name` of directory `parent`, and for a directory all below
// it, through descriptors, so that what lies deeper than PATH_MAX (which
// nftw cannot reach) goes too. Links are removed, never followed.
void RemoveAt(int parent, const char* name) {
  struct stat st;
  // When nftw removed the whole tree, the call for the root ends here.
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(parent, name, 0);
    return;
  }
  fchmodat(parent, name, 0700, 0);
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr) {
    std::vector<std::string> names;
    while (const struct dirent* e = readdir(dir))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    // The names are collected before anything is removed, so that deleting does not disturb
    // readdir. Each level holds one descriptor open while its children go.
    for (const std::string& n : names) RemoveAt(dirfd(dir), n.c_str());
    closedir(dir);
  } else if (fd >= 0) {
    // fdopendir takes over the descriptor only when it succeeds; after a failure it must be closed
    // here.
    close(fd);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

// Makes each directory named before a slash and ignores those that exist: "/a/b/f" gives "/a" and
// "/a/b", not "f".
void MakeParents(const std::string& path) {
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos)
    mkdir(path.substr(0, pos).c_str(), 0755);
}

void SetTime(const std::string& path, time_t mtime) {
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

// Each member is built from the one before it, so their order in the class must stay root_,
// prefix_, drives_.
TempPrefix::TempPrefix() : root_(MakeTempDir()), prefix_(root_ + "/prefix"), drives_(prefix_) {
  PrefixTools tools;
  tools.interpreter = std::string(TABULON_TEST_BIN_DIR) + "/tabulon-interpreter";
  // Tests never open a real viewer: the viewers on drive C record their calls.
  tools.viewer = root_ + "/recording-viewer";
  std::ofstream(tools.viewer) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" << root_
                              << "/viewer.log\"\n";
  chmod(tools.viewer.c_str(), 0755);
  tools.home = root_;
  Status s = EnsurePrefix(prefix_, tools);
  if (!s.ok()) throw std::runtime_error(s.message());
  std::string z = prefix_ + "/dosdevices/z:";
  unlink(z.c_str());
  if (symlink(root_.c_str(), z.c_str()) != 0) throw std::runtime_error("symlink z:");
}

TempPrefix::~TempPrefix() {
  // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS keeps
  // the walk from following z: back to the root.
  nftw(root_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  // A tree deeper than PATH_MAX is left by nftw.
  RemoveAt(AT_FDCWD, root_.c_str());
}

std::vector<std::string> TempPrefix::ViewerCalls(int expected) const {
  const std::string log = root_ + "/viewer.log";
  WaitFor([&] { return static_cast<int>(ReadLines(log).size()) >= expected; });
  return ReadLines(log);
}

void TempPrefix::RemoveViewers() const {
  for (const char* name : kViewerNames) unlink(c(std::string("viewers/") + name).c_str());
}

std::string TempPrefix::c(const std::string& rel) const {
  return rel.empty() ? prefix_ + "/drive_c" : prefix_ + "/drive_c/" + rel;
}

void TempPrefix::File(const std::string& rel, const std::string& contents, time_t mtime) const {
  std::string path = c(rel);
  MakeParents(path);
  std::ofstream(path, std::ios::binary) << contents;
  SetTime(path, mtime);
}

void TempPrefix::Dir(const std::string& rel, time_t mtime) const {
  std::string path = c(rel);
  // The added slash makes the last component count as a parent, so the directory itself is created
  // too.
  MakeParents(path + "/");
  SetTime(path, mtime);
}

int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (struct dirent* d = readdir(dir))
    if (d->d_name[0] != '.') ++count;
  closedir(dir);
  return count - 1;  // the one reading /proc/self/fd
}

std::string ReadFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";  // a FIFO would wait
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void RecordingRunner::ExecCmd(const std::string& cmdline) {
  commands.push_back(cmdline);
  Result<std::string> batch = drives_.ToHost(Scratch_Batch);
  // A path that cannot be mapped records an empty string, which keeps `batches` in step with
  // `commands`, index for index.
  batches.push_back(batch.ok() ? ReadFile(batch.value()) : std::string());
  if (forward_) {
    real_.ExecCmd(cmdline);
    last_ = real_.last();
  }
}

}  // namespace tabulon::testing
