#pragma once

#include <QMainWindow>
#include <memory>

namespace Ui {
class frmFile_Sel;
}

namespace tabulon {

class Windows;

// The Custom App Selection window: the user picks the program that the
// TEXT and HTML buttons open a report in.
class frmFile_Sel : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmFile_Sel(Windows& windows);
  ~frmFile_Sel() override;
  // The load handling: the file types, "*.EXE" chosen, and the directory
  // "c:\".
  void Load();

 private:
  // Shows the files of the chosen file type.
  void FileType();
  void dirDirectory_Change();
  void drvDrive_Change();
  void cmdOK_Click();

  Windows& windows_;
  std::unique_ptr<Ui::frmFile_Sel> ui_;  // the controls of frm_file_sel.ui
};

}  // namespace tabulon
