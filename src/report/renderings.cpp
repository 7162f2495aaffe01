#include "report/renderings.h"

namespace tabulon {

std::string Index_Text(long row_index) { return " " + std::to_string(row_index); }

std::string Date_Text(const DateValue& date) {
  thread_local DateValue last;
  thread_local std::string last_text;
  thread_local bool have = false;
  if (!have || !(date == last)) {
    last = date;
    last_text = ShortDateText(date);
    have = true;
  }
  return last_text;
}

std::string HtmlEscape(const std::string& text) {
  if (text.find_first_of("&<>\"") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string LinkEscape(const std::string& target) {
  std::string encoded;
  encoded.reserve(target.size());
  for (char c : target) {
    switch (c) {
      case '%': encoded += "%25"; break;
      case '#': encoded += "%23"; break;
      case '?': encoded += "%3F"; break;
      default: encoded.push_back(c);
    }
  }
  return HtmlEscape(encoded);
}

}  // namespace tabulon
