#pragma once

#include <QWidget>

#include "ui_frm_notice.h"

namespace tabulon {

class Windows;

// The Please Stand By window, on the screen while the program works. While
// an inventory lists its directory it shows how many entries are listed.
class frmNotice : public QWidget {
  Q_OBJECT
 public:
  explicit frmNotice(Windows& windows);
  void Load() {}

  // Shows "N entries listed" and paints it at once; a negative count shows
  // nothing, as before a listing.
  void ShowCount(long entries);

 private:
  Ui::frmNotice ui_;
};

// "1 entry listed", "12,345 entries listed".
QString CountText(long entries);

}  // namespace tabulon
