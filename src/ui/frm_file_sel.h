#pragma once

#include <QMainWindow>

#include "ui_frm_file_sel.h"

namespace tabulon {

class Windows;

// The Custom App Selection window: the user picks the program that the
// TEXT and HTML buttons open a report in.
class frmFile_Sel : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmFile_Sel(Windows& windows);
  // The load handling: file type "*.EXE", directory "c:\".
  void Load();

 private:
  void FileType();
  void dirDirectory_Change();
  void drvDrive_Change();
  void cmdOK_Click();

  Windows& windows_;
  Ui::frmFile_Sel ui_;
};

}  // namespace tabulon
