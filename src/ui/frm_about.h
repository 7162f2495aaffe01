#pragma once

#include <QWidget>

#include "ui_frm_about.h"

namespace tabulon {

class Windows;

// The About window: the program's title, copyright and home page.
class frmAbout : public QWidget {
  Q_OBJECT
 public:
  explicit frmAbout(Windows& windows);
  void Load() {}

 private:
  Ui::frmAbout ui_;
};

}  // namespace tabulon
