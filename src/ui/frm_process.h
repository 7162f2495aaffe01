#pragma once

#include <QColor>
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "platform/status.h"
#include "report/inventory_view.h"

class QFrame;
class QLineEdit;

namespace Ui {
class frmProcess;
}

namespace tabulon {

class Windows;
struct ViewerButton;

// The Task Complete window. Its load handling runs the inventory; once
// shown, it offers the reports to the viewers, the Custom App, New and Quit.
class frmProcess : public QMainWindow, public InventoryView {
  Q_OBJECT
 public:
  explicit frmProcess(Windows& windows);
  ~frmProcess() override;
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
  // One tab of SSTab1, in the order of the tabs: its page, the coloured
  // shape behind its buttons, its directory box, their colour, and the
  // status text that choosing the tab shows.
  struct Tab {
    QWidget* page;
    QFrame* shape;
    QLineEdit* directory_box;
    QColor colour;
    const char* status;
  };
  std::array<Tab, 3> Tabs() const;

  // The steps of the constructor, in order.
  void SetUpTabs();
  void StyleControls();
  void SetUpKeys();
  void NameControls();
  void ConnectHandlers();

  void SSTab1_Click();
  void ViewerClick(const ViewerButton& button);
  void CustomClick(const char* report);
  void Command1_Click();
  void Command6_Click();
  void Command9_Click();

  Windows& windows_;
  std::unique_ptr<Ui::frmProcess> ui_;  // the controls of frm_process.ui
  std::string warning_;
};

}  // namespace tabulon
