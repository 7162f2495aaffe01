#include "report/report_writer.h"

#include <sys/stat.h>

#include <cerrno>

#include "listing/parser.h"
#include "platform/drives.h"
#include "report/inventory_run.h"
#include "report/renderings.h"
#include "report/text_report.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

// Lines parsed between two looks at the clock.
constexpr int kLinesPerClockCheck = 1024;

}  // namespace

Status ReportWriter::Begin(const std::string& program_host, const std::string& program_dos,
                           const std::string& listing_dos, const std::string& inventory_dir,
                           const std::string& long_inventory_dir,
                           const std::string& conversion_result) {
  listing_dos_ = listing_dos;
  // A listing that is still there (one that could not be removed) may be
  // emptied and written anew in place: it is read only once the
  // interpreter has ended.
  Result<std::string> host = drives_.ToHost(listing_dos);
  struct stat st;
  follow_ = host.ok() && lstat(host.value().c_str(), &st) != 0 && errno == ENOENT;
  program_host_ = program_host;
  program_dos_ = program_dos;
  head_ = {inventory_dir, long_inventory_dir, conversion_result};
  // The reports are made before the listing only where their temporary
  // files can stay unnamed: the report directory may lie inside the listed
  // tree, and the listing must not show them.
  Status s = reports_.Create(program_host, program_dos, Text_Report_Name, Html_Report_Name, true);
  if (!s.ok() && s.error() == EOPNOTSUPP) {
    follow_ = false;
    return Status::Ok();
  }
  if (!s.ok()) return s;
  WriteHeads();
  return Status::Ok();
}

void ReportWriter::WriteHeads() {
  heads_written_ = true;
  html_.WriteHead(reports_.html(), head_[0], head_[1], head_[2]);
  WriteTextHeader(reports_.text());
  html_rows_ = std::make_unique<HtmlRowThread>(html_, reports_.html());
}

void ReportWriter::Line() {
  Shared_State& st = SharedState();
  st.Row_Name = No_Row_Sentinel;
  Parser();
  if (st.Row_Name == No_Row_Sentinel) return;
  WriteTextRow(reports_.text(), index_text_);
  HtmlReport::TakeRow(index_text_, &html_rows_->NextRow());
  ++row_index_;
  NextIndexText(&index_text_);
}

bool ReportWriter::Follow(std::chrono::milliseconds budget) {
  if (!follow_ || (!listing_.is_open() && !listing_.OpenDos(drives_, listing_dos_).ok()))
    return false;
  if (!earlier_let_go_) {
    earlier_let_go_ = true;
    reports_.LetEarlierGo();  // while the interpreter lists
  }
  const auto until = std::chrono::steady_clock::now() + budget;
  Shared_State& st = SharedState();
  int n = 0;
  while (writing() && listing_.NextWritten(&st.Listing_Line)) {
    Line();
    if (++n % kLinesPerClockCheck == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  return n > 0;
}

Status ReportWriter::Finish(const std::function<void()>& between,
                            std::chrono::milliseconds interval) {
  if (!listing_.is_open()) {
    Status s = listing_.OpenDos(drives_, listing_dos_);
    if (!s.ok()) return Status::Fail(s.message() + " (the directory listing was not made)");
  }
  if (!heads_written_) {
    Status s = reports_.Create(program_host_, program_dos_, Text_Report_Name, Html_Report_Name);
    if (!s.ok()) return s;
    WriteHeads();
  }
  Result<std::string> host = drives_.ToHost(listing_dos_);
  int error = 0;
  if (!host.ok() || !listing_.IsFileAt(host.value(), &error)) {
    if (error != 0) return Status::Errno("cannot look at the directory listing " + listing_dos_, error);
    return Status::Fail("the directory listing " + listing_dos_ +
                        " was removed or replaced while it was read");
  }
  Shared_State& st = SharedState();
  auto next_call = std::chrono::steady_clock::now() + interval;
  for (int n = 1; writing() && listing_.Next(&st.Listing_Line); ++n) {
    Line();
    if (between && n % kLinesPerClockCheck == 0 && std::chrono::steady_clock::now() >= next_call) {
      between();
      next_call = std::chrono::steady_clock::now() + interval;
    }
  }
  html_rows_->Finish();
  if (!listing_.status().ok()) return listing_.status();
  html_.WriteFooter(reports_.html());
  return reports_.Commit();
}

}  // namespace tabulon
