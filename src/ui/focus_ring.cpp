/*
 * Keeps one ring on the control that has the keyboard. The application's focusChanged signal
 * reaches FocusTracker, which makes a ring if there is none and calls Follow; Follow makes the
 * ring a child of the control, and Place fits it to the control or its current tab. Being a child,
 * the ring is destroyed with its control, so the pointers to it are QPointers, which turn null by
 * themselves.
 */
#include "ui/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTabBar>

namespace tabulon {
namespace {

// Moves the ring to the control that gets the keyboard. The ring goes with
// the control it is on when that is destroyed, so a new one is made then.
class FocusTracker : public QObject {
 public:
  using QObject::QObject;
  // The ring may have no parent yet to delete it; if it has gone with its control, the pointer is
  // null and the delete does nothing.
  ~FocusTracker() override { delete ring_.data(); }
  FocusRing* ring() const { return ring_; }
  void Changed(QWidget* now) {
    if (!ring_) ring_ = new FocusRing();
    ring_->Follow(now);
  }

 private:
  QPointer<FocusRing> ring_;
};

QPointer<FocusTracker> the_tracker;

}  // namespace

FocusRing::FocusRing(QWidget* parent) : QFocusFrame(parent) {
  setObjectName("focusRing");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void FocusRing::Follow(QWidget* control) {
  // From here on a popup's control counts as no control, so the ring is taken off the former one
  // and hidden.
  if (control && control->window()->windowType() == Qt::Popup) control = nullptr;
  if (control_ == control) {
    Place();
    return;
  }
  if (control_) {
    control_->removeEventFilter(this);
    // The connection below uses a lambda, which cannot be named again, so every link from this
    // signal to the ring is cut.
    if (auto* strip = qobject_cast<QTabBar*>(control_.data()))
      disconnect(strip, &QTabBar::currentChanged, this, nullptr);
  }
  control_ = control;
  if (!control) {
    hide();
    return;
  }
  // Reparenting hides a widget and puts it in the new parent's coordinates; Place then sets the
  // position and shows it again.
  setParent(control);
  control->installEventFilter(this);
  if (auto* strip = qobject_cast<QTabBar*>(control))
    connect(strip, &QTabBar::currentChanged, this, [this] { Place(); });
  Place();
}

void FocusRing::Place() {
  if (!control_) return;
  QRect around = control_->rect();
  if (auto* strip = qobject_cast<QTabBar*>(control_.data()); strip && strip->currentIndex() >= 0)
    around = strip->tabRect(strip->currentIndex());
  setGeometry(around);
  raise();
  show();
  update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                              event->type() == QEvent::LayoutRequest))
    Place();
  // The filter only watches; true would keep the event from the control.
  return false;
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  painter.setPen(Qt::NoPen);
  // Each band is a rectangle less a smaller one. On a 40 by 20 control the black lies between 40
  // by 20 and 36 by 16, the white between that and 34 by 14; clipping to the bands leaves the
  // control's middle unpainted.
  const QRegion black = QRegion(all).subtracted(all.adjusted(kBlack, kBlack, -kBlack, -kBlack));
  const QRect inner = all.adjusted(kBlack, kBlack, -kBlack, -kBlack);
  const QRegion white = QRegion(inner).subtracted(inner.adjusted(kWhite, kWhite, -kWhite, -kWhite));
  painter.setClipRegion(black);
  painter.fillRect(all, Qt::black);
  painter.setClipRegion(white);
  painter.fillRect(all, Qt::white);
}

void ShowKeyboardFocus() {
  if (the_tracker) return;
  // Needs a QApplication, which owns the tracker and deletes it at the end.
  the_tracker = new FocusTracker(qApp);
  // `now` is null when no control of the program has the focus, which hides the ring.
  QObject::connect(qApp, &QApplication::focusChanged, the_tracker.data(),
                   [](QWidget*, QWidget* now) { the_tracker->Changed(now); });
}

FocusRing* TheFocusRing() { return the_tracker ? the_tracker->ring() : nullptr; }

}  // namespace tabulon
