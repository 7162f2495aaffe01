#include "report/inventory_run.h"

#include <unistd.h>

#include <cstdio>

#include "exec/scratch_files.h"
#include "listing/compressor.h"
#include "listing/folding.h"
#include "listing/parser.h"
#include "platform/drives.h"
#include "platform/text_file.h"
#include "report/html_report.h"
#include "report/inventory_view.h"
#include "report/renderings.h"
#include "report/text_report.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

std::string DropLast(const std::string& text) {
  return text.empty() ? text : text.substr(0, text.size() - 1);
}

// A report written under a temporary name and put in place only when it is
// complete.
class ReportFile {
 public:
  ~ReportFile() {
    writer_.Close();
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  Status Create(const DriveMap& drives, const std::string& dos_path) {
    Result<std::string> host = drives.ToHost(dos_path);
    if (!host.ok()) return Status::Fail("cannot create " + dos_path + ": " + host.message());
    final_ = host.value();
    temp_ = final_ + ".partial";
    dos_ = dos_path;
    Status s = writer_.Create(temp_);
    if (!s.ok()) {
      temp_.clear();
      return Status::Fail(ErrnoMessage("cannot create " + dos_path));
    }
    return Status::Ok();
  }
  FileWriter& writer() { return writer_; }
  Status Finish() {
    Status s = writer_.Close();
    if (!s.ok()) return Status::Fail("cannot write " + dos_ + ": " + Reason(s.message()));
    if (rename(temp_.c_str(), final_.c_str()) != 0)
      return Status::Fail(ErrnoMessage("cannot write " + dos_));
    temp_.clear();
    return Status::Ok();
  }

 private:
  static std::string Reason(const std::string& message) {
    size_t colon = message.rfind(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
  }
  FileWriter writer_;
  std::string final_, temp_, dos_;
};

}  // namespace

Status InventoryRun(Platform& platform, InventoryView& view, const std::string& program_dir) {
  Shared_State& st = SharedState();
  st.Program_Dir = Normal(program_dir.empty() || program_dir.back() != '\\' ? program_dir + "\\"
                                                                            : program_dir);
  const std::string long_inventory_dir = st.Inventory_Dir;

  st.Current_Dir = st.Program_Dir;
  Status s = Compressor(platform);
  if (!s.ok()) return s;
  st.Short_Program_Dir = DropLast(st.Current_Dir);

  st.Current_Dir = st.Inventory_Dir;
  s = Compressor(platform);
  if (!s.ok()) return s;
  st.Inventory_Dir = DropLast(st.Current_Dir);
  const std::string conversion_result = st.Current_Dir;
  view.PhaseDone("conversions");

  view.SetDirectoryBoxes("DIR: " + st.Chosen_Path + st.App_File_Name);

  DiscardListing(platform.drives, Inventory_Listing);
  s = RunBatch(platform, {"dir " + st.Inventory_Dir + "*.* /s > " + Inventory_Listing});
  if (!s.ok()) return s;
  view.PhaseDone("listing");

  long row_index = 1;
  LineReader listing;
  s = listing.OpenDos(platform.drives, Inventory_Listing);
  if (!s.ok()) return Status::Fail(s.message() + " (the directory listing was not made)");
  ReportFile text, html;
  s = text.Create(platform.drives, st.Program_Dir + Text_Report_Name);
  if (!s.ok()) return s;
  s = html.Create(platform.drives, st.Program_Dir + Html_Report_Name);
  if (!s.ok()) return s;

  HtmlReport html_report;
  html_report.WriteHead(html.writer(), st.Inventory_Dir, long_inventory_dir, conversion_result);
  WriteTextHeader(text.writer());
  view.HideNotice();

  while (listing.Next(&st.Listing_Line)) {
    st.Row_Name = No_Row_Sentinel;
    Parser();
    if (st.Row_Name != No_Row_Sentinel) {
      const std::string index_text = Index_Text(row_index);
      WriteTextRow(text.writer(), index_text);
      html_report.WriteRow(html.writer(), index_text);
      ++row_index;
      if (!text.writer().status().ok() || !html.writer().status().ok()) break;
    }
  }
  if (!listing.status().ok()) return Status::Fail(listing.status().message());
  html_report.WriteFooter(html.writer());
  s = text.Finish();
  if (!s.ok()) return s;
  s = html.Finish();
  if (!s.ok()) return s;
  view.PhaseDone("reports");
  view.SetStatus("Activate a Spreadsheet...");
  return Status::Ok();
}

}  // namespace tabulon
