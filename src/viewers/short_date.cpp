/*
 * Learns the layout of the locale's short date by printing one known date and cutting it into runs
 * of digits and the text between them. The constructor stores that layout in parts_ once, and Read
 * walks a given text along the same parts, collecting day, month and year. When the layout could
 * not be learnt, parts_ stays empty and Read finds no date.
 */
#include "viewers/short_date.h"

namespace tabulon {
namespace {

// A sample whose day, month and year digits all differ.
constexpr DateValue kSample{2033, 11, 22};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The month is checked before it indexes kDays. February gets its 29th day by the Gregorian rule:
// 2000 is a leap year, 1900 is not.
bool IsRealDate(const DateValue& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

}  // namespace

ShortDateReader::ShortDateReader() {
  const std::string sample = ShortDateText(kSample);
  std::vector<Part> parts;
  bool day = false, month = false, year = false;
  for (size_t pos = 0; pos < sample.size();) {
    size_t end = pos;
    const bool digits = IsDigit(sample[pos]);
    while (end < sample.size() && IsDigit(sample[end]) == digits) ++end;
    const std::string run = sample.substr(pos, end - pos);
    pos = end;
    if (!digits) {
      parts.push_back({Kind::kText, run});
      continue;
    }
    // A sample printed as "11/22/33" becomes month, "/", day, "/", two-digit year. A number that
    // shows up twice falls through to the return below.
    if (run == "22" && !day) {
      parts.push_back({Kind::kDay, ""});
      day = true;
    } else if (run == "11" && !month) {
      parts.push_back({Kind::kMonth, ""});
      month = true;
    } else if ((run == "33" || run == "2033") && !year) {
      parts.push_back({run.size() == 2 ? Kind::kYear2 : Kind::kYear4, ""});
      year = true;
    } else {
      return;  // another calendar, or digits of its own: no form learnt
    }
  }
  if (day && month && year) parts_ = std::move(parts);
}

std::optional<DateValue> ShortDateReader::Read(std::string_view text) const {
  if (parts_.empty()) return std::nullopt;
  DateValue date;
  size_t pos = 0;
  for (const Part& part : parts_) {
    if (part.kind == Kind::kText) {
      // pos moves only past characters already matched, so it never exceeds the text's length and
      // substr cannot throw; a text that ends early just compares unequal.
      if (text.substr(pos, part.text.size()) != part.text) return std::nullopt;
      pos += part.text.size();
      continue;
    }
    size_t end = pos;
    while (end < text.size() && IsDigit(text[end])) ++end;
    const size_t digits = end - pos;
    const bool fits = part.kind == Kind::kYear2   ? digits == 2
                      : part.kind == Kind::kYear4 ? digits == 4
                                                  : digits >= 1 && digits <= 2;
    // Checking the digit count first keeps the value at four digits or fewer, so the sum below
    // cannot overflow.
    if (!fits) return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < end; ++i) value = value * 10 + (text[i] - '0');
    pos = end;
    switch (part.kind) {
      case Kind::kDay:
        date.day = value;
        break;
      case Kind::kMonth:
        date.month = value;
        break;
      case Kind::kYear2:
        date.year = value >= 80 ? 1900 + value : 2000 + value;
        break;
      case Kind::kYear4:
        date.year = value;
        break;
      case Kind::kText:
        break;
    }
  }
  // Left-over text after the last part also refuses the date.
  if (pos != text.size() || !IsRealDate(date)) return std::nullopt;
  return date;
}

}  // namespace tabulon
