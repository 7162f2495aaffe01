/*
 * Runs command lines by writing them into a single batch file and handing that to the runner.
 * Because the file is shared, RunBatch holds the scratch lock from before the checks until the
 * command has ended. An Ok from RunBatch means only that the batch was written and passed on; how
 * it ended is in the runner's last().
 */
#include "exec/scratch_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_lock.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

// All lines are checked before the file is created, so a refused batch leaves the previous file as
// it was. A line feed inside a name would otherwise split one command into two.
Status WriteBatch(ExecContext& exec, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines)
    if (HasControlCharacter(line))
      return Status::Fail("refused to run a command that holds a control character: " +
                          ShowControlCharacters(line));
  FileWriter batch;
  Status s = batch.CreateDos(exec.drives, Scratch_Batch);
  if (!s.ok()) return s;
  for (std::string_view line : lines) batch.WriteLine(line);
  return batch.Close();
}

// A special file (a FIFO, a device) where a line's redirection would write
// is refused here, with a message, before anything runs: the interpreter
// would refuse it too, but the program would learn of it only as a listing
// without rows.
Status CheckRedirection(const DriveMap& drives, std::string_view line) {
  // Searching from the end also handles an append: in "dir >> c:\out.txt" the target is what
  // follows the second arrow.
  const size_t arrow = line.rfind('>');
  if (arrow == std::string_view::npos) return Status::Ok();
  std::string_view target = line.substr(arrow + 1);
  while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
  Result<std::string> host = drives.ToHost(target);
  struct stat st;
  // A target that does not exist yet is the normal case and passes, as does one that cannot be
  // mapped.
  if (!host.ok() || lstat(host.value().c_str(), &st) != 0) return Status::Ok();
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return Status::Ok();
  return Status::Fail("cannot create " + std::string(target), NotRegularReason(st.st_mode), EINVAL);
}

}  // namespace

Status RunBatch(ExecContext& exec, std::initializer_list<std::string_view> lines) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  for (std::string_view line : lines) {
    s = CheckRedirection(exec.drives, line);
    if (!s.ok()) return s;
  }
  s = WriteBatch(exec, lines);
  if (!s.ok()) return s;
  exec.runner.ExecCmd(Batch_Command_Line);
  return Status::Ok();
}

void DiscardListing(const DriveMap& drives, const char* listing) {
  Result<std::string> host = drives.ToHost(listing);
  struct stat st;
  if (!host.ok() || lstat(host.value().c_str(), &st) != 0) return;
  // Unlinking a symbolic link removes the link and leaves its target. Folders and special files
  // are not touched.
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) unlink(host.value().c_str());
}

// The outer lock spans the deletion and the rewrite of the batch file. RunBatch acquires it again
// meanwhile, so ScratchLock has to allow nested use.
Status CleanUpScratch(ExecContext& exec) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  const std::string del = "del ";
  s = RunBatch(exec, {del + Inventory_Listing, del + Search_Listing, del + Lookup_Listing});
  if (!s.ok()) return s;
  // Only written, not run: it replaces the del lines left in the batch file.
  return WriteBatch(exec, {"cd \\"});
}

}  // namespace tabulon
