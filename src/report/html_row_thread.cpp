#include "report/html_row_thread.h"

#include "platform/text_file.h"

namespace tabulon {
namespace {

// Rows in a batch: enough that handing one over costs little beside
// writing it.
constexpr size_t kBatchRows = 2048;

}  // namespace

HtmlRowThread::HtmlRowThread(HtmlReport& report, FileWriter& out)
    : report_(report),
      out_(out),
      filling_(kBatchRows),
      handed_(kBatchRows),
      thread_([this] { WriteBatch(handed_, handed_rows_); }) {}

HtmlRowThread::~HtmlRowThread() { Finish(); }

HtmlRow& HtmlRowThread::NextRow() {
  if (filled_ == filling_.size()) {
    // Started with the first full batch, once the caller has started what
    // it cannot do without (the interpreter), where the system lets a user
    // have few threads; without one, written on the caller's thread.
    if (!thread_.running() && !refused_) refused_ = !thread_.Start();
    HandOver();
  }
  return filling_[filled_++];
}

void HtmlRowThread::HandOver() {
  if (!thread_.running()) {
    WriteBatch(filling_, filled_);
  } else {
    thread_.WaitIdle();
    filling_.swap(handed_);
    handed_rows_ = filled_;
    thread_.Hand();
  }
  filled_ = 0;
}

void HtmlRowThread::Finish() {
  if (finished_) return;
  finished_ = true;
  if (filled_ > 0) HandOver();
  thread_.Stop();
  failed_ = !out_.status().ok();
}

void HtmlRowThread::WriteBatch(const std::vector<HtmlRow>& batch, size_t rows) {
  for (size_t i = 0; i < rows && out_.status().ok(); ++i) report_.WriteRow(out_, batch[i]);
  if (!out_.status().ok()) failed_ = true;
}

}  // namespace tabulon
