#pragma once

#include <QFocusFrame>
#include <QPointer>

namespace tabulon {

// The ring that shows which control has the keyboard: a line 2 pixels wide in
// black with a white line inside it, drawn over the edge of the control (of
// the current tab, on a tab strip), so that it is plain on every background
// the windows use, light or dark, and needs no room beside the control. It is
// a focus frame, which screen readers pass over.
class FocusRing : public QFocusFrame {
  Q_OBJECT
 public:
  // Width of the ring in pixels: black, then white.
  static constexpr int kBlack = 2;
  static constexpr int kWhite = 1;

  explicit FocusRing(QWidget* parent = nullptr);
  // The control the ring is on, or nullptr when it is hidden.
  QWidget* control() const { return control_; }
  // Puts the ring on `control`, or hides it when `control` is nullptr or is
  // part of an open drop-down list (which shows its own current entry).
  void Follow(QWidget* control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
  QPointer<QWidget> control_;
};

// From now on, the control that has the keyboard in any window of the
// program wears the focus ring. Calling it again does nothing more.
void ShowKeyboardFocus();

// The ring, once ShowKeyboardFocus() has run; tests look at it.
FocusRing* TheFocusRing();

}  // namespace tabulon
