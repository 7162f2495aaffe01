#include "report/html_row_thread.h"

#include <system_error>

#include "platform/text_file.h"

namespace tabulon {
namespace {

// Rows in a batch: enough that handing one over costs little beside
// writing it.
constexpr size_t kBatchRows = 2048;

}  // namespace

HtmlRowThread::HtmlRowThread(HtmlReport& report, FileWriter& out)
    : report_(report), out_(out), filling_(kBatchRows), handed_(kBatchRows) {}

HtmlRowThread::~HtmlRowThread() { Finish(); }

HtmlRow& HtmlRowThread::NextRow() {
  if (filled_ == filling_.size()) {
    // Started with the first full batch, once the caller has started what
    // it cannot do without (the interpreter), where the system lets a user
    // have few threads.
    if (!thread_.joinable() && !refused_) {
      try {
        thread_ = std::thread([this] { Loop(); });
      } catch (const std::system_error&) {
        refused_ = true;  // written on the caller's thread instead
      }
    }
    HandOver();
  }
  return filling_[filled_++];
}

void HtmlRowThread::HandOver() {
  if (!thread_.joinable()) {
    WriteBatch(filling_, filled_);
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    filling_.swap(handed_);
    handed_rows_ = filled_;
    busy_ = true;
    changed_.notify_all();
  }
  filled_ = 0;
}

void HtmlRowThread::Finish() {
  if (finished_) return;
  finished_ = true;
  if (filled_ > 0) HandOver();
  if (thread_.joinable()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !busy_; });
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  failed_ = !out_.status().ok();
}

void HtmlRowThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;
    lock.unlock();
    WriteBatch(handed_, handed_rows_);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void HtmlRowThread::WriteBatch(const std::vector<HtmlRow>& batch, size_t rows) {
  for (size_t i = 0; i < rows && out_.status().ok(); ++i) report_.WriteRow(out_, batch[i]);
  if (!out_.status().ok()) failed_ = true;
}

}  // namespace tabulon
