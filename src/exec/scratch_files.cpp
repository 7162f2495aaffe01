#include "exec/scratch_files.h"

#include <unistd.h>

#include "exec/exec_cmd.h"
#include "platform/drives.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

Status WriteBatch(Platform& platform, std::initializer_list<std::string_view> lines) {
  FileWriter batch;
  Status s = batch.CreateDos(platform.drives, Scratch_Batch);
  if (!s.ok()) return s;
  for (std::string_view line : lines) batch.WriteLine(line);
  return batch.Close();
}

}  // namespace

Status RunBatch(Platform& platform, std::initializer_list<std::string_view> lines) {
  Status s = WriteBatch(platform, lines);
  if (!s.ok()) return s;
  platform.runner.ExecCmd(Batch_Command_Line);
  return Status::Ok();
}

void DiscardListing(const DriveMap& drives, const char* listing) {
  Result<std::string> host = drives.ToHost(listing);
  if (host.ok()) unlink(host.value().c_str());
}

Status CleanUpScratch(Platform& platform) {
  Status s = RunBatch(platform, {"del c:\\tabulon0.dir", "del c:\\tabulon1.dir",
                                 "del c:\\tabulon2.dir"});
  if (!s.ok()) return s;
  return WriteBatch(platform, {"cd \\"});
}

}  // namespace tabulon
