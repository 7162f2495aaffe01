/*
 * Styles widgets that already exist: each helper sets fonts, palettes, names or geometry on what
 * it is given and keeps no state between calls. ShowMakerLine and PlaceTradeMark measure text
 * against the label's present size, so texts and sizes must be final before they run. PlaceWindow
 * and ShowLogo take their picture from the program icon code.
 */
#include "ui/look.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QRegularExpression>
#include <QTextLayout>
#include <QWidget>

#include "ui/fit_text.h"
#include "ui/program_icon.h"

namespace tabulon {

// Builds a fresh font, so attributes of the widget's earlier font, such as underline, are dropped.
// `points` must be above zero.
void SetFont(QWidget* w, double points, bool bold, bool italic, const QString& family) {
  QFont f(family);
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  w->setFont(f);
}

void SetBackground(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  // Which role paints the background depends on the widget's class, so all three get the colour.
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QAbstractItemView* list = combo->view();
    QPalette lp = list->palette();
    lp.setColor(QPalette::Base, colour);
    lp.setColor(QPalette::Window, colour);
    list->setPalette(lp);
    // The open list sits in a popup container with a palette of its own, which would otherwise
    // show another colour around the entries.
    if (QWidget* frame = list->parentWidget()) {
      QPalette fp = frame->palette();
      fp.setColor(QPalette::Window, colour);
      fp.setColor(QPalette::Base, colour);
      frame->setPalette(fp);
    }
  }
}

void ShowMakerLine(QLabel* label) {
  QFont f;
  f.setFamilies({"Dancing Script", "URW Chancery L", "Z003", "TeX Gyre Chorus", "Comic Neue"});
  f.setStyleHint(QFont::Cursive);
  f.setPointSizeF(8);
  f.setBold(true);
  f.setItalic(true);
  label->setFont(f);
  FitFontToWidth(label, label->text(), label->width());
}

// Lays the title out a second time to find where `word` ends. Only its first occurrence counts;
// without one, the mark stays as it was.
void PlaceTradeMark(QLabel* title, QLabel* mark, const QString& word) {
  const qsizetype at = title->text().indexOf(word);
  if (at < 0) return;
  const QRect room = title->contentsRect();
  QTextLayout layout(title->text(), title->font());
  QTextOption option(title->alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(title->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room.width());
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  const int end = static_cast<int>(at + word.size());
  const QTextLine line = layout.lineForTextPosition(end);
  if (!line.isValid()) return;
  // The layout starts at zero, so vertical alignment is added here: 20 high text in a 60 high
  // label starts at 20 when centred, at 40 when at the bottom.
  qreal top = 0;  // where the lines start in the label
  if (title->alignment() & Qt::AlignVCenter) top = (room.height() - height) / 2;
  if (title->alignment() & Qt::AlignBottom) top = room.height() - height;
  const QFontMetricsF letters(title->font());
  const qreal cap_top = top + line.y() + line.ascent() - letters.capHeight();
  // The mark's foot a sixth of the way down the capitals: well above a
  // hyphen or a dash, which sit below the middle of the letters.
  const qreal foot = cap_top + letters.capHeight() / 6;
  const QFontMetrics small(mark->font());
  mark->setMargin(0);
  mark->setIndent(0);
  mark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Subtracting the ascent puts the mark's baseline on `foot`: with foot 12 and ascent 7, the
  // label's top is at 5.
  const QPoint in_title(qRound(line.cursorToX(end)) + 1, qRound(foot) - small.ascent());
  mark->setGeometry(QRect(title->mapTo(mark->parentWidget(), room.topLeft() + in_title),
                          QSize(small.horizontalAdvance(mark->text()) + 1, small.height())));
  mark->raise();
}

void PlaceWindow(QWidget* window, int x, int y) {
  window->setWindowIcon(ProgramIcon());
  if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuBar() &&
                                                       main->centralWidget()) {
    QSize client = main->size();  // the form's size is the client area's
    // Call this once per window, since each call adds the menu bar's height again: 400 x 300 with
    // a 22 high bar becomes 400 x 322.
    main->centralWidget()->setMinimumSize(client);
    main->resize(client.width(), client.height() + main->menuBar()->sizeHint().height());
  }
  window->move(x, y);
}

void UseArrayNames(QWidget* window) {
  // Only a last all-digit part becomes the index: "Text1_1_2" turns into "Text1_1(2)".
  static const QRegularExpression kIndexed("^(\\w+?)_(\\d+)$");
  for (QWidget* child : window->findChildren<QWidget*>()) {
    QRegularExpressionMatch m = kIndexed.match(child->objectName());
    if (m.hasMatch()) child->setObjectName(m.captured(1) + "(" + m.captured(2) + ")");
  }
}

void ShowLogo(QWidget* widget, bool border) {
  // The cast is unchecked, so `widget` must be a QLabel.
  auto* label = static_cast<QLabel*>(widget);
  label->setPixmap(ProgramPixmap());
  label->setAlignment(Qt::AlignCenter);
  if (border) label->setFrameShape(QFrame::Box);
}

}  // namespace tabulon
