/*
 * Converts between calendar dates and the fixed-width date and time columns of a listing, whose
 * two-digit years cover 1980 to 2079.
 */
#include "platform/dates.h"

namespace tabulon {
namespace {

bool TwoDigits(std::string_view t, size_t at, int* out) {
  if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return false;
  *out = (t[at] - '0') * 10 + (t[at + 1] - '0');
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `month` has to be 1-12, as it indexes the table.
int DaysIn(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<DateValue> ParseListingDate(std::string_view t) {
  if (t.size() != 8 || t[2] != '-' || t[5] != '-') return std::nullopt;
  DateValue d;
  int yy;
  if (!TwoDigits(t, 0, &d.month) || !TwoDigits(t, 3, &d.day) || !TwoDigits(t, 6, &yy))
    return std::nullopt;
  d.year = yy >= 80 ? 1900 + yy : 2000 + yy;
  // The month is tested before DaysIn uses it as an index. 02-29-00 passes because 2000 is a leap
  // year; 02-29-01 does not.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string ShortDateText(const DateValue& date) {
  struct tm tm = {};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  char buf[64];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  size_t n = strftime(buf, sizeof buf, "%x", &tm);
  return std::string(buf, n);
}

void ListingDateTime(time_t mtime, std::string* date, std::string* time) {
  struct tm tm;
  if (!localtime_r(&mtime, &tm) || tm.tm_year < 80) {
    *date = "01-01-80";
    *time = "12:00a";
    return;
  }
  // tm_year counts from 1900, so 179 is 2079; the year 2080 would be written as 80 and read back
  // as 1980.
  if (tm.tm_year > 179) {
    *date = "12-31-79";
    *time = "11:59p";
    return;
  }
  auto two = [](int v, char* at) {
    at[0] = static_cast<char>('0' + v / 10 % 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  char d[8] = {0, 0, '-', 0, 0, '-', 0, 0};
  two(tm.tm_mon + 1, d);
  two(tm.tm_mday, d + 3);
  two(tm.tm_year % 100, d + 6);
  date->assign(d, 8);
  int hour = tm.tm_hour % 12;
  // Midnight and noon both leave 0 here and show as 12: 00:05 gives "12:05a", 13:05 gives "
  // 1:05p".
  if (hour == 0) hour = 12;
  char t[6] = {0, 0, ':', 0, 0, tm.tm_hour < 12 ? 'a' : 'p'};
  two(hour, t);
  if (hour < 10) t[0] = ' ';
  two(tm.tm_min, t + 3);
  time->assign(t, 6);
}

}  // namespace tabulon
