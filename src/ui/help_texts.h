#pragma once

#include <string>

namespace tabulon {

class MessageBoxes;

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

// Shows `box` in a message box with an OK button and no icon; returns when
// the user has pressed OK.
void ShowHelp(MessageBoxes& boxes, const HelpBox& box);

}  // namespace tabulon
