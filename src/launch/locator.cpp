/*
 * Finds a viewer by having the interpreter search drive C and reading the listing back through the
 * shared state. Check sets Search_Name, Directory_Loop leaves the match in Row_Name and its
 * directory in Current_Dir, and Check joins the two into Launch_Path.
 */
#include "launch/locator.h"

#include <string>

#include "exec/exec_context.h"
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

Status Check(ExecContext& exec, const char* name) {
  Shared_State& st = SharedState();
  st.Search_Name = name;
  Status s = Directory_Loop(exec);
  if (!s.ok()) return s;
  st.App_Found = 0;
  // Row_Name was lower-cased by Convert, so `name` has to be lower-case too.
  if (st.Row_Name == name) {
    std::string dir = st.Current_Dir;
    if (dir.size() >= 2 && dir.compare(dir.size() - 2, 2, "\\\\") == 0) dir.pop_back();
    st.Launch_Path = dir + name + ".exe";
    st.App_Found = 1;
  }
  return Status::Ok();
}

}  // namespace

Status Directory_Loop(ExecContext& exec) {
  ScratchLock lock;
  Status s = lock.Acquire(exec);
  if (!s.ok()) return s;
  Shared_State& st = SharedState();
  // An older listing must not be taken for this search's result.
  DiscardListing(exec.drives, Search_Listing);
  s = RunBatch(exec, {"dir c:\\" + st.Search_Name + ".exe /s > " + Search_Listing});
  if (!s.ok()) return s;
  LineReader listing;
  std::string last_folded;
  if (!listing.OpenDos(exec.drives, Search_Listing).ok()) {
    st.Row_Name.clear();
    return Status::Ok();
  }
  while (listing.Next(&st.Listing_Line)) {
    // Parser leaves Row_Name alone on other lines, so without this reset the previous row would
    // count again.
    st.Row_Name = No_Row_Sentinel;
    Parser();
    if (st.Row_Name != No_Row_Sentinel) last_folded = Convert(st.Row_Name);
  }
  listing.Close();
  st.Row_Name = last_folded;
  // Compressor overwrites Listing_Line, so it runs after the loop.
  return Compressor(exec);
}

Status Excel_Check(ExecContext& exec) { return Check(exec, "excel"); }
Status Lotus_123_Check(ExecContext& exec) { return Check(exec, "1-2-3"); }
Status Netscape_Check(ExecContext& exec) { return Check(exec, "netscape"); }
Status MS_IE_Check(ExecContext& exec) { return Check(exec, "iexplore"); }

}  // namespace tabulon
