#pragma once

#include <string>

namespace tabulon {

// Counts the entry rows of a listing while the interpreter is still writing
// it, reading only what was added since the last look. Rows are the lines
// with a date in the date columns, "." and ".." not counted, so the count
// ends at the number of rows the reports get.
class ListingProgress {
 public:
  // `host_path`: the listing file, which need not exist yet.
  explicit ListingProgress(std::string host_path) : path_(std::move(host_path)) {}

  // Reads what was added (at most a few megabytes per call, so that a call
  // stays short) and returns the rows counted so far. A file that cannot be
  // read counts as not written yet.
  long Update();
  long rows() const { return rows_; }

 private:
  void Count(const char* data, size_t size);
  std::string path_;
  long long offset_ = 0;
  std::string partial_;  // a line whose end has not been written yet
  long rows_ = 0;
};

}  // namespace tabulon
