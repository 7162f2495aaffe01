#include "report/inventory_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <vector>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "exec/scratch_lock.h"
#include "listing/compressor.h"
#include "listing/exact_short_path.h"
#include "listing/folding.h"
#include "platform/directory_identity.h"
#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/text.h"
#include "report/inventory_view.h"
#include "report/report_folder_lock.h"
#include "report/report_pair.h"
#include "report/report_writer.h"
#include "report/unread_folders.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// How long one look at the growing listing may parse before the window gets
// its turn again.
constexpr auto kFollowBudget = std::chrono::milliseconds(50);

// The lines of a text, without empty ones.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(ShowControlCharacters(line));
    pos = end + 1;
  }
  return lines;
}

// Whether host directory `dir` can be read (its names listed).
bool CanReadDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno != EACCES && errno != EPERM;
  close(fd);
  return true;
}

// The host directory that a DOS path names, which must be a directory the
// program can open, and (in *identity, when given) the identity of the
// directory opened; a failure says which and why, in the user's words.
Result<std::string> ReadableDirectory(const DriveMap& drives, const std::string& dos,
                                      const char* what, DirectoryIdentity* identity = nullptr) {
  const std::string named = std::string(what) + " " + ShowControlCharacters(dos);
  if (!IsDosPath(dos))
    return Status::Fail(named +
                        " is not a full DOS path (a drive letter, a colon and a backslash)");
  Result<std::string> host = drives.ToHost(dos);
  if (!host.ok() && host.status().error() == ENAMETOOLONG)
    return Status::Fail(named + " is too long a path for the system (" + host.message() + ")");
  const int why = host.status().error();
  if (!host.ok() && (why == EACCES || why == EPERM))
    return Status::Fail(named + " cannot be looked for: " + host.message());
  if (!host.ok()) return Status::Fail(named + " does not exist");
  struct stat st;
  if (stat(host.value().c_str(), &st) != 0) {
    if (errno == ENOENT && !CanReadDirectory(HostDirectoryOf(host.value()))) {
      // Its exact name is not there; another spelling or a short name may be.
      std::string parent = dos.substr(0, dos.find_last_not_of('\\') + 1);
      parent = parent.substr(0, parent.rfind('\\') + 1);
      return Status::Fail(named + " cannot be looked for: cannot read " +
                          ShowControlCharacters(parent) + ": " + strerror(EACCES));
    }
    if (errno == ENOENT) return Status::Fail(named + " does not exist");
    return Status::Errno(named);
  }
  if (!S_ISDIR(st.st_mode)) return Status::Fail(named + " is not a directory");
  int fd = open(host.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return Status::Errno(named + " cannot be read", err);
  }
  const int looked = fstat(fd, &st);
  const int err = errno;
  close(fd);
  if (looked != 0) return Status::Errno(named + " cannot be read", err);
  if (identity) *identity = IdentityOf(st);
  return host;
}

constexpr int kConversionTries = 3;

// The status of every directory above host path `host`, up to the root:
// what a short name there is worked out from.
std::vector<struct stat> AncestorStates(const std::string& host) {
  std::vector<struct stat> states;
  for (std::string dir = HostDirectoryOf(host);; dir = HostDirectoryOf(dir)) {
    struct stat st = {};
    stat(dir.c_str(), &st);
    states.push_back(st);
    if (dir == "/" || dir == ".") break;
  }
  return states;
}

bool SameStates(const std::vector<struct stat>& a, const std::vector<struct stat>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameDirectoryState(a[i], b[i])) return false;
  return true;
}

// The short form of a directory for command lines: the conversion of `dos`
// (its long form, trailing backslash) pinned to exactly `host`. One trailing
// backslash. A conversion that fails while a directory above changes (a
// sibling taking a short name meanwhile) is tried again, and then said to
// be a change of the directory.
Result<std::string> ShortDirectory(ExecContext& exec, const std::string& dos,
                                   const std::string& host) {
  Shared_State& st = SharedState();
  for (int attempt = 1;; ++attempt) {
    const std::vector<struct stat> before = AncestorStates(host);
    st.Current_Dir = dos;
    Status s = Compressor(exec);
    if (!s.ok()) return s;
    Result<std::string> exact = ExactShortPath(exec.drives, st.Current_Dir, host, true);
    if (exact.ok()) return exact;
    if (SameStates(before, AncestorStates(host)))
      return Status::Fail("no short path names " + ShowControlCharacters(dos) + ": " +
                          exact.message());
    if (attempt == kConversionTries)
      return Status::Fail(std::string(kDirectoryChanged) + ShowControlCharacters(dos));
  }
}

// What the interpreter's run of the listing means for the inventory: ok, a
// failure with the interpreter's reason, or (in *warning) the folders that
// could not be read.
Status ListingOutcome(const DriveMap& drives, const CommandOutcome& run,
                      const std::string& long_dir, std::string* warning) {
  if (!run.start.ok())
    return Status::Fail("the command interpreter c:\\command.com could not be started: " +
                        run.start.message());
  if (run.signal != 0)
    return Status::Fail("the directory listing was cut short: the command interpreter ended "
                        "with signal " + std::to_string(run.signal) + " (" +
                        strsignal(run.signal) + ")");
  if (run.exit_code == 0) return Status::Ok();
  if (run.exit_code != 2) {
    std::vector<std::string> lines = Lines(run.error_tail);
    if (!lines.empty() && lines.back().starts_with(kDirectoryChanged))
      return Status::Fail(std::string(kDirectoryChanged) + ShowControlCharacters(long_dir));
    std::string reason = lines.empty() ? "exit status " + std::to_string(run.exit_code)
                                       : lines.back();
    return Status::Fail("the directory listing failed: " + reason);
  }
  *warning = UnreadFoldersWarning(drives, run.error_head, run.error_lines);
  return Status::Ok();
}

}  // namespace

Status InventoryRun(ExecContext& exec, InventoryView& view, const std::string& program_dir) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;

  Shared_State& st = SharedState();
  const std::string program_dos = WithTrailingBackslash(program_dir);
  Result<std::string> program_host =
      ReadableDirectory(exec.drives, program_dos, "The report directory");
  if (!program_host.ok()) return program_host.status();
  // Another copy with another prefix may be writing the same reports.
  ReportFolderLock folder_lock;
  s = folder_lock.Acquire(program_host.value(), [&] { exec.runner.Idle(); });
  if (!s.ok())
    return Status::Fail("the reports in " + ShowControlCharacters(program_dos) +
                        " cannot be locked: " + s.message());
  s = RecoverReportPair(program_host.value(), Text_Report_Name, Html_Report_Name);
  if (!s.ok())
    return Status::Fail("the reports in " + ShowControlCharacters(program_dos) +
                        " cannot be repaired after a crash: " + s.message());
  const std::string long_inventory_dir = st.Inventory_Dir;
  DirectoryIdentity chosen;
  Result<std::string> inventory_host =
      ReadableDirectory(exec.drives, long_inventory_dir, "The directory", &chosen);
  if (!inventory_host.ok()) return inventory_host.status();

  st.Program_Dir = Normal(program_dos);
  Result<std::string> short_program = ShortDirectory(exec, st.Program_Dir, program_host.value());
  if (!short_program.ok()) return short_program.status();
  st.Short_Program_Dir = short_program.value();

  Result<std::string> short_inventory =
      ShortDirectory(exec, st.Inventory_Dir, inventory_host.value());
  if (!short_inventory.ok()) return short_inventory.status();
  st.Inventory_Dir = short_inventory.value();
  st.Current_Dir = st.Inventory_Dir + "\\";
  const std::string conversion_result = st.Current_Dir;
  view.PhaseDone("conversions");

  view.SetDirectoryBoxes("DIR: " + st.Chosen_Path + st.App_File_Name);

  // The reports are written while the interpreter writes the listing.
  DiscardListing(exec.drives, Inventory_Listing);
  ReportWriter reports(exec.drives);
  s = reports.Begin(program_host.value(), program_dos, Inventory_Listing, st.Inventory_Dir,
                    long_inventory_dir, conversion_result);
  if (!s.ok()) return s;
  auto last_shown = std::chrono::steady_clock::now();
  bool shown = false;
  exec.runner.set_waiting([&] {
    // Until the first rows are shown, a look parses a few lines only.
    const bool busy = reports.Follow(shown ? kFollowBudget : std::chrono::milliseconds(0));
    auto now = std::chrono::steady_clock::now();
    // The first rows show at once, then the count moves a few times a
    // second; a listing with no rows yet shows no count, however long its
    // first folders take to read.
    if (reports.rows() > 0 && (!shown || now - last_shown >= kProgressInterval)) {
      shown = true;
      last_shown = now;
      view.ShowProgress(reports.rows());
    }
    return busy;
  });
  {
    // The interpreter lists the directory checked above, or fails.
    ScopedEnvironment expect(exec.runner, {{kExpectDirVariable, IdentityText(chosen)}});
    s = RunBatch(exec, {"dir " + st.Inventory_Dir + "*.* /s > " + Inventory_Listing});
  }
  exec.runner.set_waiting(nullptr);
  if (!s.ok()) return s;
  std::string warning;
  s = ListingOutcome(exec.drives, exec.runner.last(), long_inventory_dir, &warning);
  if (!s.ok()) {
    // A partial listing is of no use, and on a full disk it holds the space.
    DiscardListing(exec.drives, Inventory_Listing);
    return s;
  }
  view.PhaseDone("listing");
  // What the interpreter wrote faster than it could be parsed meanwhile.
  s = reports.Finish(
      [&] {
        view.ShowProgress(reports.rows());
        exec.runner.Idle();
      },
      kProgressInterval);
  if (!s.ok()) return s;
  view.ShowProgress(reports.rows());
  view.HideNotice();
  view.PhaseDone("reports");
  view.SetStatus(kSpreadsheetStatus);
  if (!warning.empty()) view.Warn(warning);
  return Status::Ok();
}

Status RecoverReports(ExecContext& exec, const std::string& program_dir) {
  ScratchLock lock;
  Status s = lock.TryAcquire(exec.drives);
  if (s.error() == EWOULDBLOCK) return Status::Ok();  // the holder finishes its own
  if (!s.ok()) return s;
  Result<std::string> host = exec.drives.ToHost(WithTrailingBackslash(program_dir));
  struct stat st;
  if (!host.ok() || stat(host.value().c_str(), &st) != 0) return Status::Ok();  // nothing there
  ReportFolderLock folder_lock;
  s = folder_lock.TryAcquire(host.value());
  if (s.error() == EWOULDBLOCK) return Status::Ok();
  if (!s.ok()) return s;
  return RecoverReportPair(host.value(), Text_Report_Name, Html_Report_Name);
}

}  // namespace tabulon
