#pragma once

#include <string>

#include "platform/dates.h"

namespace tabulon {

// A row number as both reports show it: a blank, then its digits (" 1").
std::string Index_Text(long row_index);

// A row's date in the system's short date form (11/30/96 under the C
// locale). Remembers the last date, since neighbouring rows share dates.
std::string Date_Text(const DateValue& date);

// Text for an HTML page: &, <, > and " as character references.
std::string HtmlEscape(const std::string& text);

// A link target for an HTML attribute: %, # and ? percent-encoded, then
// HTML-escaped.
std::string LinkEscape(const std::string& target);

}  // namespace tabulon
