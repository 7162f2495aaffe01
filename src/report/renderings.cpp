#include "report/renderings.h"

#include "platform/text.h"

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

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* ref;
    switch (text[i]) {
      case '&': ref = "&amp;"; break;
      case '<': ref = "&lt;"; break;
      case '>': ref = "&gt;"; break;
      case '"': ref = "&quot;"; break;
      default: continue;
    }
    out->append(text.data() + done, i - done);
    out->append(ref);
    done = i + 1;
  }
  out->append(text.data() + done, text.size() - done);
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(text, &out);
  return out;
}

namespace {

// Bytes that stand for themselves in a link's path: the unreserved ones and
// "/"; with `bar`, also the "|" of a drive ("/c|/docs/").
bool SafeInPath(unsigned char c, bool bar) {
  if (IsAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9')) return true;
  return c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || (bar && c == '|');
}

std::string PercentEncode(const std::string& text, bool bar) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (SafeInPath(c, bar)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

std::string LinkEscape(const std::string& target) { return PercentEncode(target, false); }

std::string NetLinkEscape(const std::string& net_path) { return PercentEncode(net_path, true); }

}  // namespace tabulon
