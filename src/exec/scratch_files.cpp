#include "exec/scratch_files.h"

#include <unistd.h>

#include "exec/exec_cmd.h"
#include "exec/scratch_lock.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

Status WriteBatch(Platform& platform, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines)
    if (HasControlCharacter(line))
      return Status::Fail("refused to run a command that holds a control character: " +
                          ShowControlCharacters(line));
  FileWriter batch;
  Status s = batch.CreateDos(platform.drives, Scratch_Batch);
  if (!s.ok()) return s;
  for (std::string_view line : lines) batch.WriteLine(line);
  return batch.Close();
}

}  // namespace

Status RunBatch(Platform& platform, std::initializer_list<std::string_view> lines) {
  ScratchLock lock;
  Status s = lock.Acquire(platform);
  if (!s.ok()) return s;
  s = WriteBatch(platform, lines);
  if (!s.ok()) return s;
  platform.runner.ExecCmd(Batch_Command_Line);
  return Status::Ok();
}

void DiscardListing(const DriveMap& drives, const char* listing) {
  Result<std::string> host = drives.ToHost(listing);
  if (host.ok()) unlink(host.value().c_str());
}

Status CleanUpScratch(Platform& platform) {
  ScratchLock lock;
  Status s = lock.Acquire(platform);
  if (!s.ok()) return s;
  s = RunBatch(platform, {"del c:\\tabulon0.dir", "del c:\\tabulon1.dir",
                          "del c:\\tabulon2.dir"});
  if (!s.ok()) return s;
  return WriteBatch(platform, {"cd \\"});
}

}  // namespace tabulon
