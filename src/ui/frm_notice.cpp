#include "ui/frm_notice.h"

#include "ui/look.h"
#include "ui/windows.h"

namespace tabulon {

frmNotice::frmNotice(Windows&) {
  ui_.setupUi(this);
  setWindowFlags(Qt::Window);
  PlaceWindow(this, 77, 37);
  SetBackground(this, kLightGreen);
}

}  // namespace tabulon
