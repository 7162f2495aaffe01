/*
 * Builds an HTML table page of a directory listing and sends it through a FileWriter: a head, one
 * table row per listed entry, a footer. WriteHead has to run before the rows, because it fixes the
 * length that decides between relative and absolute links and empties what the rows remember. A
 * row is copied out of the shared state, laid out in one reused buffer and written with a single
 * call. Rows are cheapest in folder order: only the last directory cell and the last link folder
 * are kept. No method here returns a write failure, so the caller must ask the FileWriter.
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
// A 31-character directory is shown as 3 + 26 = 29 characters. Each tail must stay below its whole
// length, since ShownPart subtracts the tail from a size known only to exceed the whole length.
constexpr size_t kDirWhole = 30, kDirTail = 26;

// The markup of a row, around its texts.
constexpr std::string_view kRowStart = "<TR>\r\n<TD>", kNextCell = "</TD>\r\n<TD>",
                           kCellEnd = "</TD>\r\n", kRightCell = "<TD ALIGN=RIGHT>",
                           kNextRightCell = "</TD>\r\n<TD ALIGN=RIGHT>",
                           kDirectorySizeCell =
                               "<TD ALIGN=RIGHT><strong>DIRECTORY</strong></TD>\r\n",
                           kLinkStart = "<TD><a href=\"", kLinkEnd = "\">", kCut = "...",
                           kLinkNextCell = "</a></TD>\r\n<TD>", kRowEnd = "</TD>\r\n</TR>\r\n";
// At least the markup of any row.
constexpr size_t kRowMarkupMost =
    kRowStart.size() + kNextCell.size() + kDirectorySizeCell.size() + kRightCell.size() +
    kCellEnd.size() + kRightCell.size() + kNextRightCell.size() + kCellEnd.size() +
    kLinkStart.size() + kLinkEnd.size() + kCut.size() + kLinkNextCell.size() +
    kNextRightCell.size() + kRowEnd.size();

// The part of `text` that is shown after "...", or all of it when it is
// shown whole. ASCII text, the common case, is measured without decoding.
std::string_view ShownPart(std::string_view text, size_t whole, size_t tail, bool* cut) {
  *cut = false;
  // A character takes at least one byte, so a text of no more than `whole` bytes fits without
  // being decoded.
  if (text.size() <= whole) return text;
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    *cut = true;
    return text.substr(text.size() - tail);
  }
  // Bytes can exceed the limit while characters do not: 20 two-byte letters are 40 bytes, yet fit
  // into 26 characters.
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
  // Escaping comes after the cut, so an entity such as "&amp;" counts as one character and is
  // never split.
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
  // With "C:\DATA\" this is 8: a row in "C:\DATA\" gets a relative link, one in "C:\DATA\SUB" (11)
  // an absolute one.
  reference_length_ = inventory_dir.size();
  // Empty means that no folder is remembered. A row needing an absolute link has a directory
  // longer than reference_length_, so it can never match the empty value by mistake.
  link_dir_.clear();
  dir_cell_of_.clear();
  dir_cell_.clear();
  Result<std::string> base = drives_.ToHost(conversion_result);
  base_host_ = base.ok() ? base.value() : std::string();
  // A browser drops what follows the last "/" of a base address, so the folder needs its closing
  // slash for relative links to land inside it; the root already ends in one.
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
  // These eight headings, the COLSPAN above and the cells of WriteRow must agree in number and
  // order.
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
  HtmlRow row;
  TakeRow(index_text, &row);
  WriteRow(out, row);
}

void HtmlReport::TakeRow(const std::string& index_text, HtmlRow* row) {
  Shared_State& st = SharedState();
  row->is_dir = st.Row_Size.compare(0, 5, "<DIR>") == 0;
  // This changes the shared state itself, before the copy below, so both hold the markup.
  if (row->is_dir) st.Row_Size_Text = "<strong>DIRECTORY</strong>";
  row->name = st.Row_Name;
  row->ext = st.Row_Ext;
  row->size_text = st.Row_Size_Text;
  row->date = st.Row_Date;
  row->time = st.Row_Time;
  row->long_name = st.Row_Long_Name;
  row->dir = st.Current_Dir;
  row->index_text = index_text;
}

void HtmlReport::WriteRow(FileWriter& out, const HtmlRow& row) {
  // Done for folders whether or not they are linked, so that links in later rows can resolve
  // through this name.
  if (row.is_dir) folders_.Learn(row.dir, ShortNameOfRow(row), row.long_name);
  const bool link = row.ext == "HTM" || row.ext == "htm";
  link_target_.clear();
  if (link) AppendLinkTarget(row, &link_target_);
  if (row.dir != dir_cell_of_) {
    dir_cell_of_ = row.dir;
    dir_cell_.clear();
    AppendShortened(row.dir, kDirWhole, kDirTail, &dir_cell_);
  }
  const std::string& date = Date_Text(row.date);
  bool cut;
  const std::string_view long_name = ShownPart(row.long_name, kNameWhole, kNameTail, &cut);
  // A directory's size_text is markup that escaping would turn into visible tags; a fixed cell is
  // written instead.
  const std::string_view size = row.is_dir ? std::string_view() : std::string_view(row.size_text);

  // The row is written at once into a buffer that has room for its most.
  const size_t most =
      kRowMarkupMost + link_target_.size() + dir_cell_.size() + row.index_text.size() +
      kHtmlEscapedMost * (row.name.size() + row.ext.size() + size.size() + date.size() +
                          row.time.size() + long_name.size());
  // The Put calls below get no buffer end, so `most` must cover every piece; a new cell or text
  // has to be added there too. The buffer only grows.
  if (row_buffer_.size() < most) row_buffer_.resize(most);
  char* at = row_buffer_.data();
  at = PutText(kRowStart, at);
  at = PutHtmlEscaped(row.name, at);
  at = PutText(kNextCell, at);
  at = PutHtmlEscaped(row.ext, at);
  at = PutText(kCellEnd, at);
  if (row.is_dir) {
    at = PutText(kDirectorySizeCell, at);
  } else {
    at = PutText(kRightCell, at);
    at = PutHtmlEscaped(size, at);
    at = PutText(kCellEnd, at);
  }
  at = PutText(kRightCell, at);
  at = PutHtmlEscaped(date, at);
  at = PutText(kNextRightCell, at);
  at = PutHtmlEscaped(row.time, at);
  at = PutText(kCellEnd, at);
  if (link) {
    at = PutText(kLinkStart, at);
    at = PutText(link_target_, at);
    at = PutText(kLinkEnd, at);
  } else {
    // Not counted in kRowMarkupMost, but shorter than the link markup it replaces, so the bound
    // still holds.
    at = PutText("<TD>", at);
  }
  if (cut) at = PutText(kCut, at);
  at = PutHtmlEscaped(long_name, at);
  at = PutText(link ? kLinkNextCell : kNextCell, at);
  // Already escaped when remembered; escaping again would turn "&amp;" into "&amp;amp;". The index
  // text below is copied as it is too, so it must arrive fit for HTML.
  at = PutText(dir_cell_, at);
  at = PutText(kNextRightCell, at);
  at = PutText(row.index_text, at);
  at = PutText(kRowEnd, at);
  // A longer earlier row may have left bytes past `at`, so the length comes from `at`, not from
  // the buffer's size.
  out.Write(std::string_view(row_buffer_.data(), static_cast<size_t>(at - row_buffer_.data())));
}

std::string HtmlReport::ShortNameOfRow(const HtmlRow& row) {
  std::string short_name = row.name;
  std::string_view ext = row.ext;
  while (!ext.empty() && ext.back() == ' ') ext.remove_suffix(1);
  // An extension of blanks only adds no dot: "MAKE" stays "MAKE".
  if (!ext.empty()) short_name.append(".").append(ext);
  return short_name;
}

std::string HtmlReport::RealName(const HtmlRow& row, const std::string& host) {
  if (host.empty()) return row.long_name;
  // Searches by the short name, because the long name has lost the characters shown as "?". If
  // nothing is found, the listed name is used.
  std::optional<std::string> name = FindComponent(host, ShortNameOfRow(row));
  return name ? *name : row.long_name;
}

void HtmlReport::AppendLinkTarget(const HtmlRow& row, std::string* out) {
  const bool relative = row.dir.size() <= reference_length_;
  if (!relative && row.dir != link_dir_) {
    // Set before resolving, so a folder that fails is not tried again for its following rows.
    link_dir_ = row.dir;
    Result<std::string> folder = folders_.Resolve(row.dir);
    link_resolved_ = folder.ok();
    link_host_ = folder.ok() ? folder.value() : std::string();
    link_folder_ = folder.ok() ? FileUrl(link_host_ == "/" ? "" : link_host_)
                               : NetLinkEscape(Net(row.dir));
    link_folder_ += '/';
  }
  if (!relative) out->append(link_folder_);
  // The listing shows control characters as "?": such a name is looked up.
  const std::string* host = relative ? &base_host_ : link_resolved_ ? &link_host_ : nullptr;
  // With an unresolved folder there is nowhere to look, and the "?" name is linked as listed.
  if (host && row.long_name.find('?') != std::string::npos)
    AppendLinkEscaped(RealName(row, *host), out);
  else
    AppendLinkEscaped(row.long_name, out);
}

// Neither flushes nor closes `out`; that is left to the caller.
void HtmlReport::WriteFooter(FileWriter& out) {
  out.WriteLine("</Table>");
  out.WriteLine("</Body>");
  out.WriteLine("</HTML>");
}

}  // namespace tabulon
