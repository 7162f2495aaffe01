#include "ui/windows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <concepts>

#include "state/shared_state.h"
#include "ui/accessible_names.h"
#include "ui/focus_ring.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/message_boxes.h"

namespace tabulon {
namespace {

// When the program looks whether it has ended: after a close or hide, as
// soon as the event loop is back (the handling is over). A look that comes
// while a handler still waits is made again once that wait is over.
constexpr std::chrono::milliseconds kOnceTheHandlingIsOver(0);
// How long a show waits for the window system to put the window on the
// screen, and how long it sleeps between two looks.
constexpr std::chrono::milliseconds kShowDeadline(1000);
constexpr std::chrono::milliseconds kShowPoll(2);
// Room kept for a window's frame (title bar and borders) before the window
// system has framed it, in the screen's logical pixels.
constexpr int kFrameAllowance = 32;

// Moves a top-level window up or left so that it lies on its screen's free
// area, frame included (estimated until the window has one).
void KeepOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  QRect outer = window->frameGeometry();
  if (outer == window->geometry())  // not framed yet: the frame will push it down
    outer.adjust(0, 0, 0, kFrameAllowance);
  const int dx = std::max(0, outer.right() - free.right());
  const int dy = std::max(0, outer.bottom() - free.bottom());
  if (dx == 0 && dy == 0) return;
  const QPoint to(std::max(free.left(), window->x() - dx), std::max(free.top(), window->y() - dy));
  window->move(to);
}

// Calls `f` on each slot of the tuple `windows`, in order.
template <typename Tuple, typename F>
void ForEachSlot(Tuple& windows, F f) {
  std::apply([&f](auto&... slot) { (f(slot), ...); }, windows);
}

// A window with a load handling (Load()), and one whose load handling can
// fail (it returns a Status).
template <typename W>
concept HasLoad = requires(W& window) {
  window.Load();
};
template <typename W>
concept HasFailingLoad = requires(W& window) {
  { window.Load() } -> std::same_as<Status>;
};

// Runs a window's load handling, when it has one.
template <typename W>
Status Load(W& window) {
  if constexpr (HasFailingLoad<W>) {
    return window.Load();
  } else if constexpr (HasLoad<W>) {
    window.Load();
    return Status::Ok();
  } else {
    return Status::Ok();
  }
}

}  // namespace

Windows::Windows(AppContext& app) : app_(app) {
  ShowKeyboardFocus();
  ReadPlainWindowsAsWindows();
  end_handler_ = [] { QCoreApplication::exit(0); };
}

Windows::~Windows() {
  for (QWidget* w : Existing()) delete w;
}

frmFile_IO* Windows::fileIO() const { return std::get<QPointer<frmFile_IO>>(windows_); }
frmProcess* Windows::process() const { return std::get<QPointer<frmProcess>>(windows_); }
frmFile_Sel* Windows::fileSel() const { return std::get<QPointer<frmFile_Sel>>(windows_); }
frmAbout* Windows::about() const { return std::get<QPointer<frmAbout>>(windows_); }
frmNotice* Windows::notice() const { return std::get<QPointer<frmNotice>>(windows_); }

std::vector<QWidget*> Windows::Existing() const {
  std::vector<QWidget*> existing;
  ForEachSlot(windows_, [&existing](const auto& slot) {
    if (slot) existing.push_back(slot.data());
  });
  return existing;
}

void Windows::Track(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->installEventFilter(this);
}

template <typename W>
Result<W*> Windows::Show(bool activate) {
  QPointer<W>& slot = std::get<QPointer<W>>(windows_);
  W* window = slot;
  if (!window) {
    window = new W(*this);
    Track(window);
    slot = window;
    Status loaded = Load(*window);
    if (!loaded.ok()) {
      slot = nullptr;
      delete window;
      return loaded;
    }
  }
  Present(window, activate);
  return window;
}

void Windows::Present(QWidget* window, bool activate) {
  KeepOnScreen(window);
  window->show();
  window->raise();
  if (activate) window->activateWindow();
  const auto deadline = std::chrono::steady_clock::now() + kShowDeadline;
  for (QWindow* handle = window->windowHandle();
       handle && !handle->isExposed() && std::chrono::steady_clock::now() < deadline;) {
    PaintWhileWaiting();
    QThread::msleep(static_cast<unsigned long>(kShowPoll.count()));
  }
  PaintWhileWaiting();
  KeepOnScreen(window);  // now with its real frame
}

void Windows::ShowAgain(QWidget* window) { Present(window, true); }

frmFile_IO* Windows::ShowFileIO() { return Show<frmFile_IO>().value(); }
frmFile_Sel* Windows::ShowFileSel() { return Show<frmFile_Sel>().value(); }
frmAbout* Windows::ShowAbout() { return Show<frmAbout>().value(); }

frmNotice* Windows::ShowNotice() {
  frmNotice* notice = Show<frmNotice>(false).value();
  notice->ShowCount(-1);
  return notice;
}

void Windows::HideNotice() {
  if (frmNotice* shown = notice()) shown->hide();
}

frmProcess* Windows::ShowProcess() {
  const bool runs_inventory = !process();
  const std::string chosen = SharedState().Chosen_Path;
  Result<frmProcess*> shown = Show<frmProcess>();
  if (!shown.ok()) {
    ShowFileIO()->OpenNearest(chosen);
    HideNotice();
    app_.boxes.Show("The inventory could not be completed:\r" + shown.message(), "",
                    kStyleExclamation);
    return nullptr;
  }
  frmProcess* window = shown.value();
  HideNotice();
  if (runs_inventory && !window->warning().empty())
    app_.boxes.Show(window->warning(), "", kStyleExclamation);
  return window;
}

void Windows::End() {
  if (ended_) return;
  ended_ = true;
  for (QWidget* w : Existing()) {
    w->removeEventFilter(this);
    w->hide();
    w->deleteLater();
  }
  if (end_handler_) end_handler_();
}

bool Windows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    // A closed window is gone for the program at once, though Qt deletes it
    // only later: the next show creates it anew.
    ForEachSlot(windows_, [watched](auto& slot) {
      if (slot && slot.data() == watched) slot = nullptr;
    });
  }
  if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
    ScheduleEndCheck(kOnceTheHandlingIsOver);
  return QObject::eventFilter(watched, event);
}

void Windows::ScheduleEndCheck(std::chrono::milliseconds delay) {
  if (check_pending_) return;
  check_pending_ = true;
  QTimer::singleShot(delay, this, [this] {
    check_pending_ = false;
    CheckProgramEnd();
  });
}

void Windows::PaintWhileWaiting() {
  waiting_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  waiting_ = false;
  if (check_after_wait_) {
    check_after_wait_ = false;
    ScheduleEndCheck(kOnceTheHandlingIsOver);
  }
}

void Windows::CheckProgramEnd() {
  if (ended_ || QApplication::activeModalWidget()) return;
  if (waiting_) {  // the handling is not over yet: look again after the wait
    check_after_wait_ = true;
    return;
  }
  for (QWidget* w : Existing())
    if (w->isVisible()) return;
  End();
}

}  // namespace tabulon
