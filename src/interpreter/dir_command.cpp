#include "interpreter/dir_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "interpreter/listing_format.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

class Lister {
 public:
  Lister(std::string_view pattern, bool recursive, FileWriter& out, std::ostream& err,
         std::string volume)
      : pattern_(pattern), recursive_(recursive), out_(out), err_(err), volume_(std::move(volume)) {}

  // Lists the open directory `fd` (closed here) whose header path is `shown`.
  void List(int fd, const std::string& shown, bool is_root) {
    Result<std::vector<DirectoryEntry>> read = ReadDirectoryFd(fd, shown);
    if (!read.ok()) {
      err_ << "Cannot read " << shown << ": " << read.message() << "\n";
      close(fd);
      return;
    }
    std::vector<DirectoryEntry> entries = std::move(read.value());
    SortEntries(&entries);

    std::string row;
    uint64_t files = 0, bytes = 0;
    bool header_written = false;
    auto add = [&](std::string_view short_name, std::string_view long_name, const struct stat& st,
                   bool is_dir) {
      if (!header_written) {
        WriteHeader(shown);
        header_written = true;
      }
      ListedEntry e;
      e.short_name = short_name;
      e.long_name = long_name;
      e.is_dir = is_dir;
      e.size = is_dir || !S_ISREG(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
      e.mtime = st.st_mtime;
      row.clear();
      AppendListingRow(e, &row);
      out_.WriteLine(row);
      if (!is_dir) {
        ++files;
        bytes += e.size;
      }
    };
    if (!is_root) {
      for (const char* dot : {".", ".."}) {
        struct stat st;
        if (WildcardMatch(pattern_, dot) && fstatat(fd, dot, &st, 0) == 0) add(dot, dot, st, true);
      }
    }
    std::vector<std::pair<std::string, std::string>> subdirs;  // name, short name
    for (DirectoryEntry& e : entries) {
      bool dir_here = e.type == DT_DIR;
      struct stat st;
      if (e.type == DT_UNKNOWN && fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        dir_here = S_ISDIR(st.st_mode);
      if (Matches(e)) {
        if (fstatat(fd, e.name.c_str(), &st, 0) != 0 &&
            fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          err_ << "Cannot read " << shown << "\\" << PrintableName(e.name) << "\n";
          continue;
        }
        bool is_dir = S_ISDIR(st.st_mode);
        if (S_ISLNK(st.st_mode)) st.st_size = 0;
        add(e.short_name, e.name, st, is_dir);
      }
      if (recursive_ && dir_here) subdirs.emplace_back(std::move(e.name), std::move(e.short_name));
    }
    entries.clear();
    entries.shrink_to_fit();

    if (header_written) {
      total_files_ += files;
      total_bytes_ += bytes;
      out_.WriteLine(SummaryLine(files, bytes));
    }
    for (const auto& [name, short_name] : subdirs) {
      int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      std::string child_shown = shown + (is_root ? "" : "\\") + short_name;
      if (child < 0) {
        err_ << "Cannot read " << child_shown << "\n";
        continue;
      }
      List(child, child_shown, false);
    }
    close(fd);
  }

  // The lines before a directory's first row; the volume lines come first,
  // once, before the first header of the run.
  void WriteHeader(const std::string& shown) {
    if (!matched_any_) {
      out_.WriteLine(volume_);
      out_.WriteLine(" Volume Serial Number is 1A2B-3C4D");
    }
    matched_any_ = true;
    out_.WriteLine("");
    out_.WriteLine(" Directory of " + shown);
    out_.WriteLine("");
  }

  bool Matches(const DirectoryEntry& e) const {
    if (WildcardMatch(pattern_, e.name) || WildcardMatch(pattern_, e.short_name)) return true;
    if (e.name.find(' ') == std::string::npos) return false;
    return WildcardMatch(pattern_, WithoutBlanks(e.name));
  }

  void Finish() {
    if (!matched_any_) {
      out_.WriteLine("File not found");
      err_ << "File not found\n";
      return;
    }
    if (recursive_) {
      out_.WriteLine("");
      out_.WriteLine("     Total Files Listed:");
      out_.WriteLine(SummaryLine(total_files_, total_bytes_));
    }
  }

 private:
  static std::string SummaryLine(uint64_t files, uint64_t bytes) {
    std::string count = std::to_string(files);
    std::string size = GroupDigits(bytes);
    std::string line = std::string(count.size() < 10 ? 10 - count.size() : 0, ' ') + count +
                       " file(s) " + std::string(size.size() < 14 ? 14 - size.size() : 0, ' ') +
                       size + " bytes";
    if (line.size() > 44) line = count + " file(s) " + std::to_string(bytes) + " bytes";
    if (line.size() > 44) line = count + " file(s)";
    return line;
  }

  std::string_view pattern_;
  bool recursive_;
  FileWriter& out_;
  std::ostream& err_;
  std::string volume_;
  bool matched_any_ = false;
  uint64_t total_files_ = 0, total_bytes_ = 0;
};

void RaiseDescriptorLimit() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Low(pattern[p]) == Low(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status RunDir(const DriveMap& drives, std::string_view pattern, bool recursive, FileWriter& out,
              std::ostream& err) {
  size_t slash = pattern.rfind('\\');
  if (!IsDosPath(pattern) || slash == std::string_view::npos)
    return Status::Fail("Invalid path - " + std::string(pattern));
  std::string dir_dos(pattern.substr(0, slash + 1));
  std::string name_pattern(pattern.substr(slash + 1));
  if (name_pattern.empty()) name_pattern = "*.*";

  char letter = UpperAscii(std::string(1, pattern[0]))[0];
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) return Status::Fail("Invalid drive specification - " + root.message());
  Result<std::string> host = drives.ToHost(dir_dos);
  if (!host.ok()) return Status::Fail("Path not found - " + dir_dos);

  // The header path names each directory by its short name.
  std::string shown = std::string(1, letter) + ":\\";
  std::string rel = host.value().substr(root.value().size());
  std::string walked = root.value();
  size_t pos = 0;
  bool first = true;
  while (pos < rel.size()) {
    size_t end = rel.find('/', pos);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    Result<std::vector<DirectoryEntry>> entries = ReadDirectory(walked);
    if (!entries.ok()) return Status::Fail("Path not found - " + dir_dos);
    std::string short_name = UpperAscii(part);
    for (const DirectoryEntry& e : entries.value())
      if (e.name == part) short_name = e.short_name;
    shown += (first ? "" : "\\") + short_name;
    first = false;
    walked += "/" + part;
  }

  int fd = open(host.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Fail(ErrnoMessage("Path not found - " + dir_dos));
  RaiseDescriptorLimit();
  Lister lister(name_pattern, recursive, out, err,
                std::string(" Volume in drive ") + letter + " has no label");
  lister.List(fd, shown, first);
  lister.Finish();
  return Status::Ok();
}

}  // namespace tabulon
