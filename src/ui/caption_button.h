#pragma once

#include <QPushButton>

namespace tabulon {

// A push button whose caption wraps onto more lines, each centred, when it
// is wider than the button. text() is the caption as given.
class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CaptionButton(QWidget* parent = nullptr);

  // The caption as drawn: its lines, joined by line feeds.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect CaptionRect() const;
};

}  // namespace tabulon
