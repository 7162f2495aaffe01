#include "ui/keyboard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace tabulon {
namespace {

// Watches the controls of one window for Return and Enter: presses the
// focused push button, else the default button, and swallows the key.
class EnterKey : public QObject {
 public:
  EnterKey(QWidget* window, QPushButton* default_button)
      : QObject(window), default_(default_button) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    // In an open drop-down list Enter only picks the entry.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window()->windowType() == Qt::Popup) return false;
    if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
      return false;
    QPushButton* button = qobject_cast<QPushButton*>(watched);
    if (!button) button = default_;
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }

 private:
  QPointer<QPushButton> default_;
};

}  // namespace

void UseEnterKey(QWidget* window, QPushButton* default_button) {
  auto* filter = new EnterKey(window, default_button);
  window->installEventFilter(filter);
  for (QWidget* control : window->findChildren<QWidget*>())
    if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(filter);
}

void SetTabOrder(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

}  // namespace tabulon
