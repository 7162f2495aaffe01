/*
 * Builds the light green wait window and turns an entry count into the centred text it shows.
 */
#include "ui/frm_notice.h"

#include "ui/look.h"
#include "ui/windows.h"
#include "ui_frm_notice.h"

namespace tabulon {

QString CountText(long entries) {
  QString digits = QString::number(entries);
  // Commas go in from the right, so the positions still to come stay valid: 12345 has five digits,
  // i starts at 2 and gives 12,345. The bound is 1 after a minus sign.
  for (qsizetype i = digits.size() - 3; i > (entries < 0 ? 1 : 0); i -= 3) digits.insert(i, ',');
  return digits + (entries == 1 ? " entry listed" : " entries listed");
}

frmNotice::frmNotice(Windows&) : ui_(std::make_unique<Ui::frmNotice>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Window);
  PlaceWindow(this, 77, 37);
  SetBackground(this, kLightGreen);
  SetFont(ui_->lblCount, 12, true);
  ui_->lblCount->setAlignment(Qt::AlignCenter);
}

frmNotice::~frmNotice() = default;

void frmNotice::ShowCount(long entries) {
  ui_->lblCount->setText(entries < 0 ? QString() : CountText(entries));
  ui_->lblCount->setAccessibleName(entries < 0 ? QString("Please stand by") : CountText(entries));
  ui_->lblCount->repaint();
}

}  // namespace tabulon
