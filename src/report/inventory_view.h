#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// The status box texts of the Task Complete window's three tabs. A complete
// run leaves the Spreadsheets one, as the window opens on that tab.
inline constexpr const char* kSpreadsheetStatus = "Activate a Spreadsheet...";
inline constexpr const char* kWebPageStatus = "Activate a Web Page...";
inline constexpr const char* kCustomAppStatus = "Activate a Custom App...";

// What the inventory run shows while and after it works. The Task Complete
// window implements it; tests and the benchmark record it.
class InventoryView {
 public:
  virtual ~InventoryView() = default;
  // Sets the three directory boxes to `text`.
  virtual void SetDirectoryBoxes(const std::string& text) = 0;
  // Replaces the status box text.
  virtual void SetStatus(const std::string& text) = 0;
  // Hides the Please Stand By window.
  virtual void HideNotice() = 0;
  // A run that finished, but not completely (folders that could not be
  // read): `text` says what is missing. Called after the final status.
  virtual void Warn(const std::string& text) = 0;
  // How many entries the listing holds so far: called as soon as it holds
  // any, then a few times a second while the interpreter lists, and once
  // more with the final count.
  virtual void ShowProgress(long entries) { (void)entries; }
  // Called when a phase of the run ("conversions", "listing", "reports") has
  // ended; the benchmark times them.
  virtual void PhaseDone(std::string_view phase) { (void)phase; }
};

}  // namespace tabulon
