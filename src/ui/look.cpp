#include "ui/look.h"

#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

#include "ui/program_icon.h"

namespace tabulon {

void SetFont(QWidget* w, double points, bool bold, bool italic, const QString& family) {
  QFont f(family);
  if (family == "Script") f.setStyleHint(QFont::Cursive);
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  w->setFont(f);
}

void SetBackground(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void PlaceWindow(QWidget* window, int x, int y) {
  window->setWindowIcon(ProgramIcon());
  if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuBar() &&
                                                       main->centralWidget()) {
    QSize client = main->size();  // the form's size is the client area's
    main->centralWidget()->setMinimumSize(client);
    main->resize(client.width(), client.height() + main->menuBar()->sizeHint().height());
  }
  window->move(x, y);
}

void UseArrayNames(QWidget* window) {
  static const QRegularExpression kIndexed("^(\\w+?)_(\\d+)$");
  for (QWidget* child : window->findChildren<QWidget*>()) {
    QRegularExpressionMatch m = kIndexed.match(child->objectName());
    if (m.hasMatch()) child->setObjectName(m.captured(1) + "(" + m.captured(2) + ")");
  }
}

void ShowLogo(QWidget* widget, bool border) {
  auto* label = static_cast<QLabel*>(widget);
  label->setPixmap(ProgramPixmap());
  label->setAlignment(Qt::AlignCenter);
  if (border) label->setFrameShape(QFrame::Box);
}

}  // namespace tabulon
