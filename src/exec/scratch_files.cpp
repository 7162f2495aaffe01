#include "exec/scratch_files.h"

#include <unistd.h>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_lock.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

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

}  // namespace

Status RunBatch(ExecContext& exec, std::initializer_list<std::string_view> lines) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  s = WriteBatch(exec, lines);
  if (!s.ok()) return s;
  exec.runner.ExecCmd(Batch_Command_Line);
  return Status::Ok();
}

void DiscardListing(const DriveMap& drives, const char* listing) {
  Result<std::string> host = drives.ToHost(listing);
  if (host.ok()) unlink(host.value().c_str());
}

Status CleanUpScratch(ExecContext& exec) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  const std::string del = "del ";
  s = RunBatch(exec, {del + Inventory_Listing, del + Search_Listing, del + Lookup_Listing});
  if (!s.ok()) return s;
  return WriteBatch(exec, {"cd \\"});
}

}  // namespace tabulon
