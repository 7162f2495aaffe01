/*
 * Writes the inventory as an HTML table: a head, then one row for each listed entry, then the
 * closing tags, called in that order. The head fixes the base folder and the reference length by
 * which later rows choose between relative and absolute links. Each row is built from the shared
 * state in one buffer and written with a single call. A folder row also tells the resolver its
 * long name, so links to files deeper in the tree can be resolved with fewer directory reads.
 */
#include "report/html_report.h"

#include <algorithm>

#include "listing/folding.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "report/renderings.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

// How much of a long name and of a directory a row shows, in characters
// (platform/utf8.h): the whole text up to the first length, else "..." and
// its last characters, the second.
constexpr size_t kNameWhole = 26, kNameTail = 24;
constexpr size_t kDirWhole = 30, kDirTail = 26;

// The part of `text` that is shown after "...", or all of it when it is
// shown whole. ASCII text, the common case, is measured without decoding.
std::string_view ShownPart(std::string_view text, size_t whole, size_t tail, bool* cut) {
  *cut = false;
  // Characters never outnumber bytes, so a text this short needs no counting.
  if (text.size() <= whole) return text;
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    *cut = true;
    // The subtraction cannot wrap, since tail is smaller than whole in both pairs of lengths: a
    // 27-byte ASCII name loses its first 3 characters and keeps 24.
    return text.substr(text.size() - tail);
  }
  // More bytes than the limit need not mean more characters: a name of 20 two-byte letters has 40
  // bytes and is still shown whole.
  if (Utf8Characters(text) <= whole) return text;
  *cut = true;
  return text.substr(Utf8TailStart(text, tail));
}

std::string Shortened(const std::string& text, size_t whole, size_t tail) {
  bool cut;
  const std::string_view shown = ShownPart(text, whole, tail, &cut);
  return cut ? "..." + std::string(shown) : text;
}

// Appends Shortened(text, whole, tail), HTML-escaped, to *out.
void AppendShortened(std::string_view text, size_t whole, size_t tail, std::string* out) {
  bool cut;
  const std::string_view shown = ShownPart(text, whole, tail, &cut);
  if (cut) out->append("...");
  // Escaping comes after the cut, so a character reference is never split and does not count
  // towards the length.
  AppendHtmlEscaped(shown, out);
}

}  // namespace

std::string Display_Name(const std::string& long_name) {
  return Shortened(long_name, kNameWhole, kNameTail);
}

std::string Directory_Text(const std::string& dir) { return Shortened(dir, kDirWhole, kDirTail); }

void HtmlReport::WriteHead(FileWriter& out, const std::string& inventory_dir,
                           const std::string& long_inventory_dir,
                           const std::string& conversion_result) {
  reference_length_ = inventory_dir.size();
  Result<std::string> base = drives_.ToHost(conversion_result);
  base_host_ = base.ok() ? base.value() : std::string();
  // The trailing slash makes a browser look for relative links inside the folder; without it the
  // last folder name would be dropped. The root already ends in one. If the path does not resolve,
  // the base is made from the DOS path instead.
  const std::string base_href =
      base.ok() ? FileUrl(base_host_ == "/" ? "/" : base_host_ + "/")
                : NetLinkEscape(Net(conversion_result));
  out.WriteLine("<HTML>");
  out.WriteLine("<Head>");
  out.WriteLine(kHtmlCharsetLine);
  out.WriteLine("<Title> Contents of " + HtmlEscape(inventory_dir));
  out.WriteLine("</Title>");
  out.WriteLine("<base href=\"" + base_href + "\">");
  out.WriteLine("</Head>");
  out.WriteLine("<Body bgcolor=\"#FFFF77\">");
  out.WriteLine("<Table Border=8 width=100%>");
  out.WriteLine(
      "<TH COLSPAN=8> Tabulon Maker&#153 - DIR: This Tabulon displays the contents of "
      "Directory:<br>" +
      HtmlEscape(ShowControlCharacters(long_inventory_dir)) +
      "*.* (plus all Subdirectories).<br>  " + kHtmlCopyright + "</TH>");
  out.WriteLine("<TR>");
  out.WriteLine("<TD WIDTH=80><strong>File Name</strong></TD>");
  out.WriteLine("<TD WIDTH=35><strong>ext</strong></TD>");
  out.WriteLine("<TD WIDTH=100><strong>File Size</strong></TD>");
  out.WriteLine("<TD WIDTH=60><strong>Date</strong></TD>");
  out.WriteLine("<TD WIDTH=50><strong>Time</strong></TD>");
  out.WriteLine("<TD WIDTH=200><strong>Long File Name</strong></TD>");
  out.WriteLine("<TD WIDTH=230><strong>Directory</strong></TD>");
  out.WriteLine("<TD WIDTH=40><strong>Index</strong></TD>");
  out.WriteLine("</TR>");
}

void HtmlReport::WriteRow(FileWriter& out, const std::string& index_text) {
  Shared_State& st = SharedState();
  std::string& rows = row_buffer_;
  rows.clear();
  auto cell = [&rows](std::string_view open, std::string_view text) {
    rows.append(open);
    AppendHtmlEscaped(text, &rows);
    rows.append("</TD>\r\n");
  };
  rows.append("<TR>\r\n");
  const bool is_dir = st.Row_Size.compare(0, 5, "<DIR>") == 0;
  // Told under the short name, because later values of Current_Dir spell the folder that way.
  if (is_dir) folders_.Learn(st.Current_Dir, ShortNameOfRow(), st.Row_Long_Name);
  cell("<TD>", st.Row_Name);
  cell("<TD>", st.Row_Ext);
  if (is_dir) {
    st.Row_Size_Text = "<strong>DIRECTORY</strong>";
    // Appended directly, because cell would escape the strong tags and show them as text.
    rows.append("<TD ALIGN=RIGHT><strong>DIRECTORY</strong></TD>\r\n");
  } else {
    cell("<TD ALIGN=RIGHT>", st.Row_Size_Text);
  }
  cell("<TD ALIGN=RIGHT>", Date_Text(st.Row_Date));
  cell("<TD ALIGN=RIGHT>", st.Row_Time);
  // The extension alone decides, in these two spellings, so a folder row with it gets a link too.
  if (st.Row_Ext == "HTM" || st.Row_Ext == "htm") {
    rows.append("<TD><a href=\"");
    rows.append(LinkTarget());
    rows.append("\">");
    AppendShortened(st.Row_Long_Name, kNameWhole, kNameTail, &rows);
    rows.append("</a></TD>\r\n");
  } else {
    rows.append("<TD>");
    AppendShortened(st.Row_Long_Name, kNameWhole, kNameTail, &rows);
    rows.append("</TD>\r\n");
  }
  rows.append("<TD>");
  AppendShortened(st.Current_Dir, kDirWhole, kDirTail, &rows);
  rows.append("</TD>\r\n<TD ALIGN=RIGHT>");
  // Goes in unescaped, so the caller must pass text without markup characters.
  rows.append(index_text);
  rows.append("</TD>\r\n</TR>\r\n");
  out.Write(rows);
}

std::string HtmlReport::ShortNameOfRow() {
  const Shared_State& st = SharedState();
  std::string short_name = st.Row_Name;
  std::string_view ext = st.Row_Ext;
  while (!ext.empty() && ext.back() == ' ') ext.remove_suffix(1);
  // "README" with "TXT" gives "README.TXT"; an extension of spaces only adds no dot.
  if (!ext.empty()) short_name.append(".").append(ext);
  return short_name;
}

std::string HtmlReport::RealName(const std::string& host) {
  const Shared_State& st = SharedState();
  // The folder is searched only when the listed name holds a "?", which may stand for another
  // character. If the search finds nothing, the listed name is kept.
  if (st.Row_Long_Name.find('?') == std::string::npos || host.empty()) return st.Row_Long_Name;
  std::optional<std::string> name = FindComponent(host, ShortNameOfRow());
  return name ? *name : st.Row_Long_Name;
}

std::string HtmlReport::LinkTarget() {
  const Shared_State& st = SharedState();
  // Length alone marks the inventory folder: with "C:\DATA\" the reference length is 8, so
  // "C:\DATA" (7) gets a relative link and "C:\DATA\SUB" (11) a full URL.
  if (st.Current_Dir.size() <= reference_length_) return LinkEscape(RealName(base_host_));
  Result<std::string> folder = folders_.Resolve(st.Current_Dir);
  // Without a host folder there is nowhere to look up the real name, so the listed one is used.
  if (!folder.ok()) return NetLinkEscape(Net(st.Current_Dir)) + "/" + LinkEscape(st.Row_Long_Name);
  // The root becomes an empty path here, so that the slash added next is not doubled.
  return FileUrl(folder.value() == "/" ? "" : folder.value()) + "/" +
         LinkEscape(RealName(folder.value()));
}

void HtmlReport::WriteFooter(FileWriter& out) {
  out.WriteLine("</Table>");
  out.WriteLine("</Body>");
  out.WriteLine("</HTML>");
}

}  // namespace tabulon
