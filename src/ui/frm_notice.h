#pragma once

#include <QWidget>

#include "ui_frm_notice.h"

namespace tabulon {

class Windows;

// The Please Stand By window, on the screen while the program works.
class frmNotice : public QWidget {
  Q_OBJECT
 public:
  explicit frmNotice(Windows& windows);
  void Load() {}

 private:
  Ui::frmNotice ui_;
};

}  // namespace tabulon
