/*
 * Has the style paint an empty button and then draws the caption over it with word wrap.
 * paintEvent and shownText both take their width from CaptionRect, so a change of margin there
 * reaches the drawing and the reported lines alike.
 */
#include "ui/caption_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace tabulon {

CaptionButton::CaptionButton(QWidget* parent) : QPushButton(parent) {}

QRect CaptionButton::CaptionRect() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
}

QString CaptionButton::shownText() const {
  QTextLayout layout(text(), font());
  QTextOption wrap(Qt::AlignHCenter);
  wrap.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrap);
  layout.beginLayout();
  QStringList lines;
  const int width = CaptionRect().width();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A line has no extent until its width is set, so this comes before textStart and textLength
    // are read.
    line.setLineWidth(width);
    lines << text().mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines.join(QChar('\n'));
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Without this the style would draw the caption too, on one line under the wrapped one.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  QRect room = CaptionRect();
  if (isDown() || isChecked()) {
    // Some styles move the contents of a pressed button; the caption is drawn apart from the
    // style, so it has to be moved here.
    room.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  }
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
  painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, text());
}

}  // namespace tabulon
