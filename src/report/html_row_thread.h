#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/hand_off_thread.h"
#include "report/html_report.h"

namespace tabulon {

class FileWriter;

// Writes the HTML report's rows on a thread of its own, in the order they
// are taken, while the caller parses the next ones: formatting a row for
// the HTML report costs more than parsing it and writing its text row.
// Rows go over in batches: the caller fills one while the thread writes
// the other, so memory holds two batches whatever the size of the listing.
// The thread starts with the first full batch; where none can be started,
// each batch is written on the caller's thread when it is full.
//
// Between the constructor and Finish (or the destructor) the report and
// `out` belong to the thread: the caller must not touch them, and learns of
// a failure to write through failed().
class HtmlRowThread {
 public:
  // `report` and `out` must outlive this.
  HtmlRowThread(HtmlReport& report, FileWriter& out);
  // Finish().
  ~HtmlRowThread();
  HtmlRowThread(const HtmlRowThread&) = delete;
  HtmlRowThread& operator=(const HtmlRowThread&) = delete;

  // The row to fill next; it is written after every row taken before it.
  // Valid until the next call.
  HtmlRow& NextRow();
  // Writes every row taken and ends the thread; the report and `out` are
  // then the caller's again. Nothing may be taken after it.
  void Finish();
  // Whether `out` has failed, as far as the rows written so far tell; once
  // Finish has returned, for certain.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  // Hands the filled batch over once the thread is done with the one before;
  // writes it here when there is no thread.
  void HandOver();
  // Writes the first `rows` of `batch`, unless `out` has failed.
  void WriteBatch(const std::vector<HtmlRow>& batch, size_t rows);

  HtmlReport& report_;
  FileWriter& out_;
  std::vector<HtmlRow> filling_;  // the caller's
  size_t filled_ = 0;             // rows of filling_ taken
  std::atomic<bool> failed_{false};
  bool finished_ = false;
  bool refused_ = false;  // the system would not start the thread
  // Handed over and not yet written: the thread's, as HandOffThread says.
  std::vector<HtmlRow> handed_;
  size_t handed_rows_ = 0;
  HandOffThread thread_;  // last, so that it ends before the rest goes
};

}  // namespace tabulon
