#pragma once

#include <string>

namespace tabulon {

// A help or information box: its caption and its text (CR CR between
// paragraphs).
struct HelpBox {
  std::string caption;
  std::string text;
};

HelpBox DirectorySelectionHelp();
HelpBox LicenseInformation();
HelpBox CustomAppSelectionHelp();
HelpBox SpreadsheetsHelp();
HelpBox WebBrowsersHelp();
HelpBox CustomAppsHelp();
HelpBox TaskCompleteHelp();

}  // namespace tabulon
