#include "ui/windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <concepts>

#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/message_boxes.h"

namespace tabulon {
namespace {

// When the program looks whether it has ended: after a close or hide, as
// soon as the event loop is back (the handling is over); and again this
// soon while a handler still waits for a child process.
constexpr std::chrono::milliseconds kOnceTheHandlingIsOver(0);
constexpr std::chrono::milliseconds kRecheckWhileWaiting(50);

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
  window->show();
  window->raise();
  if (activate) window->activateWindow();
  return window;
}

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
  Result<frmProcess*> shown = Show<frmProcess>();
  if (!shown.ok()) {
    HideNotice();
    ShowFileIO();
    app_.boxes.Show("The inventory could not be completed:\r" + shown.message(), "",
                    kStyleExclamation);
    return nullptr;
  }
  frmProcess* window = shown.value();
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
}

void Windows::CheckProgramEnd() {
  if (ended_ || QApplication::activeModalWidget()) return;
  if (waiting_) {  // the handling is not over yet: look again later
    ScheduleEndCheck(kRecheckWhileWaiting);
    return;
  }
  for (QWidget* w : Existing())
    if (w->isVisible()) return;
  End();
}

}  // namespace tabulon
