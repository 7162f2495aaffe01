#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// A calendar date without a time of day.
struct DateValue {
  int year = 0;   // four digits
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  bool operator==(const DateValue&) const = default;
};

// Reads a listing's date column "mm-dd-yy"; a two-digit year 80-99 is 19yy,
// 00-79 is 20yy. Anything that is not a real calendar date gives nothing.
std::optional<DateValue> ParseListingDate(std::string_view text);

// The system's short date for the current locale (LC_TIME), as strftime's
// %x writes it: 11/30/96 under the C locale.
std::string ShortDateText(const DateValue& date);

// The date and time columns of a listing for a modification time, in local
// time: "11-30-96" and "10:30a". Times before 1980 show as 01-01-80 12:00a,
// times after 2079 as 12-31-79 11:59p.
void ListingDateTime(time_t mtime, std::string* date, std::string* time);

}  // namespace tabulon
