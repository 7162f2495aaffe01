#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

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
  // Opens the folder `dos_path` (a trailing backslash is allowed), else the
  // nearest folder above it that can be opened; stays where it is when none
  // can. The directory list's change handling runs as for a user's choice.
  void OpenNearest(const std::string& dos_path);

 private:
  void dirDirectory_Change();
  void drvDrive_Change();
  void cmdOK_Click();

  Windows& windows_;
  std::unique_ptr<Ui::frmFile_IO> ui_;  // the controls of frm_file_io.ui
};

}  // namespace tabulon
