/*
 * Gives controls the names that are read out, taken from the text they carry at the time of the
 * call; a caption changed later needs another call. Windows built on a bare QWidget are handled by
 * a factory that Qt asks for each object's interface.
 */
#include "ui/accessible_names.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace tabulon {

void TieLabel(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  QString name = label->text().trimmed();
  if (name.endsWith(QChar(':'))) name.chop(1);
  control->setAccessibleName(name);
  if (auto* combo = qobject_cast<QComboBox*>(control)) combo->view()->setAccessibleName(name);
}

void NameMenus(QWidget* window) {
  for (QMenu* menu : window->findChildren<QMenu*>())
    menu->setAccessibleName(menu->title().remove(QChar('&')));
}

void NameControl(QWidget* control, const QString& name) { control->setAccessibleName(name); }

namespace {

QAccessibleInterface* PlainWindowAsWindow(const QString& class_name, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Qt asks with the object's own class name first and then with each base class, so "QWidget"
  // comes up only when nothing more specific was taken. Returning nullptr leaves the object to the
  // other factories.
  if (class_name != "QWidget" || !widget || !widget->isWindow() ||
      widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)
    return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void ReadPlainWindowsAsWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(PlainWindowAsWindow);
}

void NameLogo(QWidget* picture) {
  picture->setAccessibleName("Tabulon logo");
  picture->setAccessibleDescription("the program's icon");
}

void NameTradeMark(QLabel* label) { label->setAccessibleName("trade mark"); }

}  // namespace tabulon
