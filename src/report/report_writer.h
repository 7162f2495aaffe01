#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/status.h"
#include "platform/text_file.h"
#include "report/html_report.h"
#include "report/html_row_thread.h"
#include "report/renderings.h"
#include "report/report_pair.h"

namespace tabulon {

class DriveMap;

// Writes the two reports from the inventory listing, line by line, while the
// interpreter is still writing the listing: each Follow() parses the lines
// written since the last one and writes their rows, and Finish() the rest
// once the interpreter has ended. The HTML rows are written on a thread of
// their own (HtmlRowThread). Memory holds one read buffer, one line and two
// batches of HTML rows, whatever the size of the listing.
class ReportWriter {
 public:
  // `drives` must outlive the writer.
  explicit ReportWriter(const DriveMap& drives) : drives_(drives), html_(drives) {}

  // Creates both reports (as unnamed temporary files, see ReportPair) in
  // host directory `program_host` (DOS form `program_dos`) and writes their
  // heads; the arguments after those are HtmlReport::WriteHead's. Where the
  // file system cannot make unnamed files, the reports are created by
  // Finish() instead, once the listing is complete, and nothing is read
  // before.
  // `listing_dos` is the listing to read. It is followed while it grows only
  // when it does not exist yet at this call (so that what appears is the
  // interpreter's new one); otherwise it is read only by Finish().
  Status Begin(const std::string& program_host, const std::string& program_dos,
               const std::string& listing_dos, const std::string& inventory_dir,
               const std::string& long_inventory_dir, const std::string& conversion_result);

  // Parses the whole lines written since the last call and writes their
  // rows, for about `budget` at most. A listing not created yet, or one that
  // cannot be opened yet, is simply not read. True when it parsed a line:
  // more may be written already, so the caller need not wait to ask again.
  bool Follow(std::chrono::milliseconds budget);

  // After the interpreter has ended well: parses the rest of the listing, a
  // last line without a line end included, writes the footers and puts both
  // reports in place. `between` (when set) is called about every
  // `interval` while that takes time, so that a window can show the count
  // and repaint. A failure (the listing missing, replaced or unreadable, a
  // report not written) leaves the earlier reports.
  Status Finish(const std::function<void()>& between = nullptr,
                std::chrono::milliseconds interval = std::chrono::milliseconds(250));

  // The rows written so far.
  long rows() const { return row_index_ - 1; }

 private:
  // Writes the heads of both reports.
  void WriteHeads();
  // Parses one listing line (already in the shared state's Listing_Line) and
  // writes its row when it is one.
  void Line();
  // True while both reports are written without failure.
  bool writing() { return reports_.text().status().ok() && !(html_rows_ && html_rows_->failed()); }

  const DriveMap& drives_;
  HtmlReport html_;
  ReportPair reports_;
  LineReader listing_;
  std::string listing_dos_;
  bool follow_ = false;  // the listing may be read while it is written
  bool heads_written_ = false;
  bool earlier_let_go_ = false;
  std::string program_host_, program_dos_;
  std::array<std::string, 3> head_;  // WriteHead's directories
  long row_index_ = 1;
  // Index_Text(row_index_), counted on with it.
  std::string index_text_ = Index_Text(1);
  // Writes the HTML rows from the heads to the footer; the HTML report and
  // its file are its own meanwhile.
  std::unique_ptr<HtmlRowThread> html_rows_;
};

}  // namespace tabulon
