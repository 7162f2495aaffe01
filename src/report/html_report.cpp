#include "report/html_report.h"

#include "listing/folding.h"
#include "platform/drives.h"
#include "platform/text_file.h"
#include "report/renderings.h"
#include "state/shared_state.h"

namespace tabulon {

std::string Display_Name(const std::string& long_name) {
  if (long_name.size() <= 26) return long_name;
  return "..." + long_name.substr(long_name.size() - 24);
}

std::string Directory_Text(const std::string& dir) {
  if (dir.size() <= 30) return dir;
  return "..." + dir.substr(dir.size() - 26);
}

void HtmlReport::WriteHead(FileWriter& out, const std::string& inventory_dir,
                           const std::string& long_inventory_dir,
                           const std::string& conversion_result) {
  reference_length_ = inventory_dir.size();
  Result<std::string> base = drives_.ToHost(conversion_result);
  base_host_ = base.ok() ? base.value() : std::string();
  const std::string base_href =
      base.ok() ? FileUrl(base_host_ == "/" ? "/" : base_host_ + "/")
                : NetLinkEscape(Net(conversion_result));
  out.WriteLine("<HTML>");
  out.WriteLine("<Head>");
  out.WriteLine("<Title> Contents of " + HtmlEscape(inventory_dir));
  out.WriteLine("</Title>");
  out.WriteLine("<base href=\"" + base_href + "\">");
  out.WriteLine("</Head>");
  out.WriteLine("<Body bgcolor=\"#FFFF77\">");
  out.WriteLine("<Table Border=8 width=100%>");
  out.WriteLine(
      "<TH COLSPAN=8> Tabulon Maker&#153 - DIR: This Tabulon displays the contents of "
      "Directory:<br>" +
      HtmlEscape(long_inventory_dir) + "*.* (plus all Subdirectories).<br>" + "  " +
      kHtmlCopyright + "</TH>");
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
  std::string rows;
  rows.reserve(320 + 2 * st.Row_Long_Name.size());
  auto line = [&rows](std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts) rows.append(p);
    rows.append("\r\n");
  };
  line({"<TR>"});
  std::string size_cell = HtmlEscape(st.Row_Size_Text);
  if (st.Row_Size.compare(0, 5, "<DIR>") == 0) {
    st.Row_Size_Text = "<strong>DIRECTORY</strong>";
    size_cell = st.Row_Size_Text;
  }
  line({"<TD>", HtmlEscape(st.Row_Name), "</TD>"});
  line({"<TD>", HtmlEscape(st.Row_Ext), "</TD>"});
  line({"<TD ALIGN=RIGHT>", size_cell, "</TD>"});
  line({"<TD ALIGN=RIGHT>", HtmlEscape(Date_Text(st.Row_Date)), "</TD>"});
  line({"<TD ALIGN=RIGHT>", HtmlEscape(st.Row_Time), "</TD>"});
  const std::string shown = HtmlEscape(Display_Name(st.Row_Long_Name));
  if (st.Row_Ext == "HTM" || st.Row_Ext == "htm") {
    line({"<TD><a href=\"", LinkTarget(), "\">", shown, "</a></TD>"});
  } else {
    line({"<TD>", shown, "</TD>"});
  }
  line({"<TD>", HtmlEscape(Directory_Text(st.Current_Dir)), "</TD>"});
  line({"<TD ALIGN=RIGHT>", index_text, "</TD>"});
  line({"</TR>"});
  out.Write(rows);
}

std::string HtmlReport::RealName(const std::string& host) {
  const Shared_State& st = SharedState();
  if (st.Row_Long_Name.find('?') == std::string::npos || host.empty()) return st.Row_Long_Name;
  std::string short_name = st.Row_Name;
  std::string ext = st.Row_Ext;
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  if (!ext.empty()) short_name += "." + ext;
  std::string name = FindComponent(host, short_name);
  return name.empty() ? st.Row_Long_Name : name;
}

std::string HtmlReport::LinkTarget() {
  const Shared_State& st = SharedState();
  if (st.Current_Dir.size() <= reference_length_) return LinkEscape(RealName(base_host_));
  Result<std::string> folder = folders_.Resolve(st.Current_Dir);
  if (!folder.ok()) return NetLinkEscape(Net(st.Current_Dir)) + "/" + LinkEscape(st.Row_Long_Name);
  return FileUrl(folder.value() == "/" ? "" : folder.value()) + "/" +
         LinkEscape(RealName(folder.value()));
}

void HtmlReport::WriteFooter(FileWriter& out) {
  out.WriteLine("</Table>");
  out.WriteLine("</Body>");
  out.WriteLine("</HTML>");
}

}  // namespace tabulon
