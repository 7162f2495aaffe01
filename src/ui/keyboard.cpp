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

// True when `watched` is an open drop-down list, or a control of one: a key
// there belongs to the list.
bool InOpenList(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && widget->window()->windowType() == Qt::Popup) return true;
  auto* combo = qobject_cast<QComboBox*>(watched);
  return combo && combo->view()->isVisible();
}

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
    if (InOpenList(watched)) return false;
    QPushButton* button = qobject_cast<QPushButton*>(watched);
    if (!button) button = default_;
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }

 private:
  QPointer<QPushButton> default_;
};

// Watches the controls of one window for Escape: presses the window's
// cancel button and swallows the key.
class EscapeKey : public QObject {
 public:
  EscapeKey(QWidget* window, QPushButton* button) : QObject(window), button_(button) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    if (InOpenList(watched) || !button_ || !button_->isEnabled()) return false;
    button_->click();
    return true;
  }

 private:
  QPointer<QPushButton> button_;
};

// Installs `filter` on `window` and on every control of it that takes the
// keyboard.
void WatchKeys(QWidget* window, QObject* filter) {
  window->installEventFilter(filter);
  for (QWidget* control : window->findChildren<QWidget*>())
    if (control->focusPolicy() != Qt::NoFocus) control->installEventFilter(filter);
}

}  // namespace

void UseEnterKey(QWidget* window, QPushButton* default_button) {
  WatchKeys(window, new EnterKey(window, default_button));
}

void UseEscapeKey(QWidget* window, QPushButton* button) {
  WatchKeys(window, new EscapeKey(window, button));
}

void SetTabOrder(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

}  // namespace tabulon
