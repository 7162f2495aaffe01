#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace tabulon {

void ScreenMessageBoxes::Present(const std::string& text, const std::string& caption, int style) {
  QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QChar('\r'), QChar('\n'));
  QMessageBox box(style == kStyleExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  QString::fromLocal8Bit(caption.c_str()), shown,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace tabulon
