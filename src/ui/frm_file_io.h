#pragma once

#include <QMainWindow>

#include "ui_frm_file_io.h"

namespace tabulon {

class Windows;

// The Directory Selection window: the user opens a directory and presses
// OK to inventory it.
class frmFile_IO : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmFile_IO(Windows& windows);
  // The load handling: the directory list goes to "c:\".
  void Load();

 private:
  void dirDirectory_Change();
  void drvDrive_Change();
  void cmdOK_Click();

  Windows& windows_;
  Ui::frmFile_IO ui_;
};

}  // namespace tabulon
