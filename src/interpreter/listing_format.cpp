/*
 * Turns file entries into fixed-column listing rows and builds the totals line. Numbers are
 * written backwards into a stack buffer, lowest digit first, and then copied out from wherever
 * they begin. A row starts as all blanks and each field is laid over its own columns, so short
 * fields need no padding; the long name follows at the end. A formatter's minute cache changes
 * with each new minute and has no lock, so threads must not share one.
 */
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
    // The comma waits until another digit is certain, so 123456 gives "123,456" with none in
    // front. The loop body runs before the test, so 0 gives "0".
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

// Writes the kSizeWidth columns of the size into `at`.
void SizeInto(uint64_t size, char* at) {
  char buf[32];
  char* end = buf + sizeof buf;
  char* start = GroupDigitsBefore(size, end);
  // With 14 columns, 99,999,999,999 just fits; 100,000,000,000 needs 15 and is written again as 12
  // bare digits.
  if (static_cast<size_t>(end - start) > kSizeWidth) {
    start = end;
    uint64_t v = size;
    do {
      *--start = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
  }
  if (static_cast<size_t>(end - start) > kSizeWidth) {
    std::memset(at, '9', kSizeWidth);
    return;
  }
  const size_t len = static_cast<size_t>(end - start);
  std::memset(at, ' ', kSizeWidth - len);
  std::memcpy(at + kSizeWidth - len, start, len);
}

}  // namespace

std::string GroupDigits(uint64_t value) {
  char buf[32];
  char* start = GroupDigitsBefore(value, buf + sizeof buf);
  return std::string(start, buf + sizeof buf);
}

std::string SizeColumn(uint64_t size) {
  char at[kSizeWidth];
  SizeInto(size, at);
  return std::string(at, kSizeWidth);
}

const char* RowFormatter::DateTime(time_t mtime) {
  const int64_t t = static_cast<int64_t>(mtime);
  // Division truncates toward zero, so times before 1970 need their own rounding: -1 and -60 both
  // give minute -1, and -61 gives -2.
  const int64_t minute = t >= 0 ? t / 60 : -((-t + 59) / 60);
  // Minutes 64 apart share a slot and overwrite each other, so the returned text must be copied
  // before the next call.
  Minute& slot = cache_[static_cast<uint64_t>(minute) % 64];
  if (slot.minute == minute) return slot.text;
  std::string date, time;
  ListingDateTime(mtime, &date, &time);
  std::memcpy(slot.text, date.data(), kDateWidth);
  slot.text[kDateWidth] = ' ';
  std::memcpy(slot.text + (kTimeAt - kDateAt), time.data(), kTimeWidth);
  // A minute is the same text throughout only where the local time is a
  // whole number of minutes off UTC; elsewhere nothing is kept.
  struct tm tm;
  // No time_t divided by 60 reaches INT64_MIN, so a slot marked with it is converted afresh next
  // time.
  slot.minute = localtime_r(&mtime, &tm) && tm.tm_gmtoff % 60 == 0 ? minute : INT64_MIN;
  return slot.text;
}

void RowFormatter::Append(const ListedEntry& entry, std::string* out) {
  // Short base name and extension: "README.TXT" -> README, TXT; "." and
  // ".." and names without a dot are all base.
  std::string_view base = entry.short_name, ext;
  // The first dot splits the name: "A.B.C" gives base "A" and extension "B.C", cut to its column
  // width.
  const size_t dot = base.find('.');
  if (base != "." && base != ".." && dot != std::string_view::npos) {
    ext = base.substr(dot + 1);
    base = base.substr(0, dot);
  }
  if (base.size() > kNameWidth) base = base.substr(0, kNameWidth);
  if (ext.size() > kExtWidth) ext = ext.substr(0, kExtWidth);
  char row[kLongNameAt];
  std::memset(row, ' ', sizeof row);
  base.copy(row + kNameAt, base.size());
  ext.copy(row + kExtAt, ext.size());
  if (entry.is_dir)
    std::memcpy(row + kSizeAt, kDirSizeText.data(), kDirSizeText.size());
  else
    SizeInto(entry.size, row + kSizeAt);
  std::memcpy(row + kDateAt, DateTime(entry.mtime), kDateTimeWidth);
  const size_t start = out->size();
  out->append(row, sizeof row);
  out->append(entry.long_name);
  for (size_t i = start + sizeof row; i < out->size(); ++i) {
    // Unsigned, so that UTF-8 bytes above 127 do not turn negative and become "?".
    unsigned char u = static_cast<unsigned char>((*out)[i]);
    if (u < 32 || u == 127) (*out)[i] = '?';
  }
}

void AppendListingRow(const ListedEntry& entry, std::string* out) {
  RowFormatter formatter;
  formatter.Append(entry, out);
}

std::string SummaryLine(uint64_t files, uint64_t bytes) {
  std::string count = std::to_string(files);
  std::string size = GroupDigits(bytes);
  // The size tests keep the unsigned subtraction from wrapping into a huge padding length.
  std::string line = std::string(count.size() < 10 ? 10 - count.size() : 0, ' ') + count +
                     " file(s) " + std::string(size.size() < 14 ? 14 - size.size() : 0, ' ') +
                     size + " bytes";
  if (line.size() > kLongNameAt) line = count + " file(s) " + std::to_string(bytes) + " bytes";
  if (line.size() > kLongNameAt) line = count + " file(s)";
  return line;
}

}  // namespace tabulon
