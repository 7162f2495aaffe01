/*
 * Sets up a fixed window once, in the constructor; its only action is to close. setupUi has to
 * come first, since it makes the controls that the later steps style, fill and name.
 */
#include "ui/frm_about.h"

#include "ui/accessible_names.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/windows.h"
#include "ui_frm_about.h"

namespace tabulon {

frmAbout::frmAbout(Windows&) : ui_(std::make_unique<Ui::frmAbout>()) {
  ui_->setupUi(this);
  // This replaces the whole set of flags, so the title bar and the close button must be listed to
  // be kept.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);
  setFixedSize(size());  // the form's size
  PlaceWindow(this, 77, 56);
  SetBackground(this, kCyan);
  SetFont(ui_->Label1, 12, true);
  ui_->Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetFont(ui_->Label2, 3.75, false);
  PlaceTradeMark(ui_->Label1, ui_->Label2, "Maker");
  ui_->Label3->setText(kCopyright);
  ui_->Label3->setAlignment(Qt::AlignCenter);
  ShowLogo(ui_->Picture1, false);
  SetBackground(ui_->Picture1, QColor(255, 255, 255));
  ui_->Label4->setText(kHomePage);
  ui_->Label4->setAlignment(Qt::AlignCenter);
  NameTradeMark(ui_->Label2);
  NameLogo(ui_->Picture1);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &QWidget::close);
  UseEnterKey(this, ui_->cmdOK);
  UseEscapeKey(this, ui_->cmdOK);
}

// Defined here, where Ui::frmAbout is complete, because unique_ptr needs the full type to delete
// it.
frmAbout::~frmAbout() = default;

}  // namespace tabulon
