#include "ui/message_boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>

namespace tabulon {
namespace {

// A run of text without blanks longer than this may break after any of its
// backslashes, so that a long path wraps instead of widening the box.
constexpr int kLongWord = 40;
// Room beside a caption on a title bar: the icon and the close box.
constexpr int kTitleBarRoom = 120;

// The text as the box shows it: a CR breaks the line; a long path may break
// after a backslash (a zero-width space marks the place).
QString BoxText(const std::string& text) {
  QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QChar('\r'), QChar('\n'));
  static const QRegularExpression kWord("\\S{" + QString::number(kLongWord) + ",}");
  QString out;
  qsizetype done = 0;
  for (QRegularExpressionMatchIterator it = kWord.globalMatch(shown); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += shown.mid(done, m.capturedStart() - done);
    out += m.captured().replace(QChar('\\'), QString("\\") + QChar(0x200B));
    done = m.capturedEnd();
  }
  return out + shown.mid(done);
}

// Makes `box` at least as wide as its caption needs on a title bar, so that
// the window system does not cut the caption short.
void FitCaption(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont title = box.font();
  title.setBold(true);
  int width = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
  if (QScreen* screen = box.screen()) width = std::min(width, screen->availableSize().width());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void ScreenMessageBoxes::Present(const std::string& text, const std::string& caption, int style) {
  const QString title = QString::fromLocal8Bit(caption.c_str());
  QMessageBox box(style == kStyleExclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  BoxText(text), QMessageBox::Ok, QApplication::activeWindow());
  FitCaption(box, title);
  box.exec();
}

}  // namespace tabulon
