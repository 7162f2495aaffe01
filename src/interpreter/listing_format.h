#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/listing_layout.h"

namespace tabulon {

// One entry as a listing row shows it.
struct ListedEntry {
  std::string_view short_name;  // "README.TXT", "ARCHIV~1", "."
  std::string_view long_name;   // as the file system has it
  bool is_dir = false;
  uint64_t size = 0;
  time_t mtime = 0;
};

// Appends one listing row (without line end) to *out, by the fixed columns:
// 1-8 short base name, 10-12 extension, 13-26 size right-aligned with ","
// every three digits or "<DIR>" in 16-20, 29-36 date mm-dd-yy, 38-43 time,
// 45 on the long name with control characters shown as "?".
void AppendListingRow(const ListedEntry& entry, std::string* out);

// Writes rows the way AppendListingRow does, remembering the date and time
// columns of the last few minutes seen, so that a walk converts each
// distinct minute to local time once instead of each entry.
class RowFormatter {
 public:
  void Append(const ListedEntry& entry, std::string* out);

 private:
  // The kDateTimeWidth characters "mm-dd-yy hh:mmx" of one minute.
  struct Minute {
    int64_t minute = INT64_MIN;  // mtime / 60, rounded down
    char text[kDateTimeWidth];
  };
  const char* DateTime(time_t mtime);

  Minute cache_[64];
};

// The size column text: "1,234,567" right-aligned in 14 columns. A size too
// wide for the separators drops them; one too wide even without them shows
// as 14 nines.
std::string SizeColumn(uint64_t size);

// "1,234,567": digits with "," every three.
std::string GroupDigits(uint64_t value);

// The totals line "   N file(s)   1,234 bytes", short enough that no reader
// takes it for a row.
std::string SummaryLine(uint64_t files, uint64_t bytes);

}  // namespace tabulon
