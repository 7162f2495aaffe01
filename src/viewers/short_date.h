#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates.h"

namespace tabulon {

// Reads the reports' date column back into dates. The reports write a date
// in the system's short date form (ShortDateText, strftime's %x); the
// reader learns that form from a sample date in the current locale.
class ShortDateReader {
 public:
  // Learns the form of the current locale (LC_TIME). A form that is not
  // made of a day, a month and a year in digits, with the same text between
  // them on every date, is not learnt: Read then finds no date at all.
  ShortDateReader();

  // The date that `text` shows, or nothing when it is not a real calendar
  // date in the learnt form. A two-digit year 80-99 is 19yy, 00-79 is 20yy,
  // as in the listings the reports are made from.
  std::optional<DateValue> Read(std::string_view text) const;

  // Whether a form was learnt.
  bool learnt() const { return !parts_.empty(); }

 private:
  enum class Kind { kText, kDay, kMonth, kYear2, kYear4 };
  struct Part {
    Kind kind;
    std::string text;  // kText: the text that must stand there
  };
  std::vector<Part> parts_;
};

}  // namespace tabulon
