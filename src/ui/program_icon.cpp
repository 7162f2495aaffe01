/*
 * Paints the program's picture in code on a transparent pixmap, afresh on each call.
 */
#include "ui/program_icon.h"

#include <QPainter>

namespace tabulon {

QPixmap ProgramPixmap() {
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(255, 255, 240));
  p.drawRect(3, 2, 25, 28);
  p.fillRect(4, 3, 24, 6, QColor(0, 160, 0));
  const QColor rows[] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 80, 80)};
  for (int r = 0; r < 6; ++r) {
    // Rows start at 11, 14 and so on to 26; each is 2 high, leaving a one-pixel gap.
    int y = 11 + r * 3;
    p.fillRect(6, y, 5, 2, rows[r % 3]);
    p.fillRect(13, y, 12, 2, QColor(90, 90, 160));
  }
  p.setPen(QColor(40, 40, 40));
  p.drawLine(12, 9, 12, 29);
  return pix;
}

QIcon ProgramIcon() { return QIcon(ProgramPixmap()); }

}  // namespace tabulon
