#include "launch/locator.h"

#include <string>

#include "exec/scratch_files.h"
#include "exec/scratch_lock.h"
#include "listing/compressor.h"
#include "listing/folding.h"
#include "listing/parser.h"
#include "platform/drives.h"
#include "platform/text_file.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

Status Check(Platform& platform, const char* name) {
  Shared_State& st = SharedState();
  st.Search_Name = name;
  Status s = Directory_Loop(platform);
  if (!s.ok()) return s;
  st.App_Found = 0;
  if (st.Row_Name == name) {
    std::string dir = st.Current_Dir;
    if (dir.size() >= 2 && dir.compare(dir.size() - 2, 2, "\\\\") == 0) dir.pop_back();
    st.Launch_Path = dir + name + ".exe";
    st.App_Found = 1;
  }
  return Status::Ok();
}

}  // namespace

Status Directory_Loop(Platform& platform) {
  ScratchLock lock;
  Status s = lock.Acquire(platform);
  if (!s.ok()) return s;
  Shared_State& st = SharedState();
  DiscardListing(platform.drives, Search_Listing);
  s = RunBatch(platform, {"dir c:\\" + st.Search_Name + ".exe /s > " + Search_Listing});
  if (!s.ok()) return s;
  LineReader listing;
  std::string last_folded;
  if (!listing.OpenDos(platform.drives, Search_Listing).ok()) {
    st.Row_Name.clear();
    return Status::Ok();
  }
  while (listing.Next(&st.Listing_Line)) {
    st.Row_Name = No_Row_Sentinel;
    Parser();
    if (st.Row_Name != No_Row_Sentinel) last_folded = Convert(st.Row_Name);
  }
  listing.Close();
  st.Row_Name = last_folded;
  return Compressor(platform);
}

Status Excel_Check(Platform& platform) { return Check(platform, "excel"); }
Status Lotus_123_Check(Platform& platform) { return Check(platform, "1-2-3"); }
Status Netscape_Check(Platform& platform) { return Check(platform, "netscape"); }
Status MS_IE_Check(Platform& platform) { return Check(platform, "iexplore"); }

}  // namespace tabulon
