#pragma once

#include <QMainWindow>
#include <memory>

namespace Ui {
class frmFile_IO;
}

namespace tabulon {

class Windows;

// The Directory Selection window: the user opens a directory and presses
// OK to inventory it.
class frmFile_IO : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmFile_IO(Windows& windows);
  ~frmFile_IO() override;
  // The load handling: the directory list goes to "c:\".
  void Load();

 private:
  void dirDirectory_Change();
  void drvDrive_Change();
  void cmdOK_Click();

  Windows& windows_;
  std::unique_ptr<Ui::frmFile_IO> ui_;  // the controls of frm_file_io.ui
};

}  // namespace tabulon
