#include "interpreter/listing_format.h"

#include <cstring>

#include "platform/dates.h"

namespace tabulon {
namespace {

// Writes `value` with "," every three digits, ending just before `end`;
// returns where it starts.
char* GroupDigitsBefore(uint64_t value, char* end) {
  int in_group = 0;
  do {
    if (in_group == 3) {
      *--end = ',';
      in_group = 0;
    }
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
    ++in_group;
  } while (value);
  return end;
}

// Writes the 14 columns of the size into `at`.
void SizeInto(uint64_t size, char* at) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* start = GroupDigitsBefore(size, end);
  if (end - start > 14) {
    start = end;
    uint64_t v = size;
    do {
      *--start = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
  }
  if (end - start > 14) {
    std::memset(at, '9', 14);
    return;
  }
  const size_t len = static_cast<size_t>(end - start);
  std::memset(at, ' ', 14 - len);
  std::memcpy(at + 14 - len, start, len);
}

}  // namespace

std::string GroupDigits(uint64_t value) {
  char buf[32];
  char* start = GroupDigitsBefore(value, buf + sizeof buf);
  return std::string(start, buf + sizeof buf);
}

std::string SizeColumn(uint64_t size) {
  char at[14];
  SizeInto(size, at);
  return std::string(at, 14);
}

const char* RowFormatter::DateTime(time_t mtime) {
  const int64_t t = static_cast<int64_t>(mtime);
  const int64_t minute = t >= 0 ? t / 60 : -((-t + 59) / 60);
  Minute& slot = cache_[static_cast<uint64_t>(minute) % 64];
  if (slot.minute == minute) return slot.text;
  std::string date, time;
  ListingDateTime(mtime, &date, &time);
  std::memcpy(slot.text, date.data(), 8);
  slot.text[8] = ' ';
  std::memcpy(slot.text + 9, time.data(), 6);
  // A minute is the same text throughout only where the local time is a
  // whole number of minutes off UTC; elsewhere nothing is kept.
  struct tm tm;
  slot.minute = localtime_r(&mtime, &tm) && tm.tm_gmtoff % 60 == 0 ? minute : INT64_MIN;
  return slot.text;
}

void RowFormatter::Append(const ListedEntry& entry, std::string* out) {
  // Short base name and extension: "README.TXT" -> README, TXT; "." and
  // ".." and names without a dot are all base.
  std::string_view base = entry.short_name, ext;
  const size_t dot = base.find('.');
  if (base != "." && base != ".." && dot != std::string_view::npos) {
    ext = base.substr(dot + 1);
    base = base.substr(0, dot);
  }
  if (base.size() > 8) base = base.substr(0, 8);
  if (ext.size() > 3) ext = ext.substr(0, 3);
  char row[44];
  std::memset(row, ' ', sizeof row);
  base.copy(row, base.size());
  ext.copy(row + 9, ext.size());
  if (entry.is_dir)
    std::memcpy(row + 12, "   <DIR>      ", 14);
  else
    SizeInto(entry.size, row + 12);
  std::memcpy(row + 28, DateTime(entry.mtime), 15);
  const size_t start = out->size();
  out->append(row, sizeof row);
  out->append(entry.long_name);
  for (size_t i = start + sizeof row; i < out->size(); ++i) {
    unsigned char u = static_cast<unsigned char>((*out)[i]);
    if (u < 32 || u == 127) (*out)[i] = '?';
  }
}

void AppendListingRow(const ListedEntry& entry, std::string* out) {
  RowFormatter formatter;
  formatter.Append(entry, out);
}

}  // namespace tabulon
