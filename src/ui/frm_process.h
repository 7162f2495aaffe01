#pragma once

#include <QMainWindow>
#include <string>

#include "platform/status.h"
#include "report/inventory_view.h"
#include "ui_frm_process.h"

namespace tabulon {

class Windows;
struct ViewerButton;

// The Task Complete window. Creating it runs the inventory; it then offers
// the reports to the viewers, the Custom App, New and Quit.
class frmProcess : public QMainWindow, public InventoryView {
  Q_OBJECT
 public:
  explicit frmProcess(Windows& windows);
  // Runs the inventory before the window is first shown.
  Status Load();

  // What the inventory run shows.
  void SetDirectoryBoxes(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  void HideNotice() override;
  void Warn(const std::string& text) override;
  // Shows the count in the Please Stand By window, when it is open.
  void ShowProgress(long entries) override;

  // What the inventory left to tell the user once the window is shown
  // (folders that could not be read); empty when nothing.
  const std::string& warning() const { return warning_; }

  // The status box's text.
  std::string StatusText() const;

 private:
  void SSTab1_Click();
  void ViewerClick(const ViewerButton& button);
  void CustomClick(const char* report);
  void Command1_Click();
  void Command6_Click();
  void Command9_Click();
  void ShowHelp(int which);

  Windows& windows_;
  Ui::frmProcess ui_;
  std::string warning_;
};

}  // namespace tabulon
