#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "platform/dates.h"

namespace tabulon {

// A row number as both reports show it: a blank, then its digits (" 1").
std::string Index_Text(long row_index);
// Turns *text, the Index_Text of a positive row number, into that of the
// next one, in place: the last digits count on, the way a row counter does.
void NextIndexText(std::string* text);

// A row's date in the system's short date form (11/30/96 under the C
// locale). Remembers the last date, since neighbouring rows share dates:
// the text is the calling thread's, valid until its next call.
const std::string& Date_Text(const DateValue& date);

// Text for an HTML page: &, <, > and " as character references.
std::string HtmlEscape(const std::string& text);
// The same, appended to *out without a string of its own.
void AppendHtmlEscaped(std::string_view text, std::string* out);
// Copies `text` to `at`, which must have room for it; returns the end.
inline char* PutText(std::string_view text, char* at) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
// The most bytes that HtmlEscape makes of one byte ("&quot;").
inline constexpr size_t kHtmlEscapedMost = 6;
// The same, written at `at`, which must have room for kHtmlEscapedMost
// bytes for each byte of `text`; returns the end of what it wrote.
char* PutHtmlEscaped(std::string_view text, char* at);

// A file name as a relative link target: every byte but letters, digits,
// "-", ".", "_", "~" and "/" percent-encoded (":" and "\\" included), so that
// the target is always a path, never a scheme, a query or markup.
std::string LinkEscape(const std::string& target);
// Appends LinkEscape(target) to *out.
void AppendLinkEscaped(std::string_view target, std::string* out);

// The same for a path that Net made from a DOS path, whose drive keeps its
// "|" ("/c|/docs/").
std::string NetLinkEscape(const std::string& net_path);

}  // namespace tabulon
