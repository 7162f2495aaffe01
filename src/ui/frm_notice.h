#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmNotice;
}

namespace tabulon {

class Windows;

// The Please Stand By window, on the screen while the program works. While
// an inventory lists its directory it shows how many entries are listed.
class frmNotice : public QWidget {
  Q_OBJECT
 public:
  explicit frmNotice(Windows& windows);
  ~frmNotice() override;

  // Shows "N entries listed" and paints it at once; a negative count shows
  // nothing, as before a listing.
  void ShowCount(long entries);

 private:
  std::unique_ptr<Ui::frmNotice> ui_;  // the controls of frm_notice.ui
};

// "1 entry listed", "12,345 entries listed".
QString CountText(long entries);

}  // namespace tabulon
