#include "ui/windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "state/shared_state.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/message_boxes.h"

namespace tabulon {

Windows::Windows(AppContext& app) : app_(app) {
  end_handler_ = [] { QCoreApplication::exit(0); };
}

Windows::~Windows() {
  for (QWidget* w : std::initializer_list<QWidget*>{file_io_, process_, file_sel_, about_, notice_})
    delete w;
}

frmFile_IO* Windows::fileIO() const { return file_io_; }
frmProcess* Windows::process() const { return process_; }
frmFile_Sel* Windows::fileSel() const { return file_sel_; }
frmAbout* Windows::about() const { return about_; }
frmNotice* Windows::notice() const { return notice_; }

void Windows::Track(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->installEventFilter(this);
}

template <typename W>
W* Windows::Show(QPointer<W>& slot, bool activate) {
  if (!slot) {
    slot = new W(*this);
    Track(slot);
    slot->Load();
  }
  slot->show();
  slot->raise();
  if (activate) slot->activateWindow();
  return slot;
}

frmFile_IO* Windows::ShowFileIO() { return Show(file_io_); }
frmFile_Sel* Windows::ShowFileSel() { return Show(file_sel_); }
frmAbout* Windows::ShowAbout() { return Show(about_); }
frmNotice* Windows::ShowNotice() {
  frmNotice* notice = Show(notice_, false);
  notice->ShowCount(-1);
  return notice;
}

void Windows::HideNotice() {
  if (notice_) notice_->hide();
}

frmProcess* Windows::ShowProcess() {
  if (process_) {
    process_->show();
    process_->raise();
    process_->activateWindow();
    return process_;
  }
  auto* window = new frmProcess(*this);
  Track(window);
  process_ = window;
  Status s = window->Load();
  if (!s.ok()) {
    process_ = nullptr;
    delete window;
    HideNotice();
    ShowFileIO();
    app_.boxes.Show("The inventory could not be completed:\r" + s.message(), "", kStyleExclamation);
    return nullptr;
  }
  window->show();
  window->raise();
  window->activateWindow();
  if (!window->warning().empty()) app_.boxes.Show(window->warning(), "", kStyleExclamation);
  return window;
}

void Windows::End() {
  if (ended_) return;
  ended_ = true;
  for (QWidget* w : std::initializer_list<QWidget*>{file_io_, process_, file_sel_, about_, notice_}) {
    if (!w) continue;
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
    if (watched == file_io_) file_io_ = nullptr;
    if (watched == process_) process_ = nullptr;
    if (watched == file_sel_) file_sel_ = nullptr;
    if (watched == about_) about_ = nullptr;
    if (watched == notice_) notice_ = nullptr;
  }
  if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && !check_pending_) {
    check_pending_ = true;
    QTimer::singleShot(0, this, [this] {
      check_pending_ = false;
      CheckProgramEnd();
    });
  }
  return QObject::eventFilter(watched, event);
}

void Windows::PaintWhileWaiting() {
  waiting_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  waiting_ = false;
}

void Windows::CheckProgramEnd() {
  if (ended_ || QApplication::activeModalWidget()) return;
  if (waiting_) {  // the handling is not over yet: look again later
    check_pending_ = true;
    QTimer::singleShot(50, this, [this] {
      check_pending_ = false;
      CheckProgramEnd();
    });
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{file_io_, process_, file_sel_, about_, notice_})
    if (w && w->isVisible()) return;
  End();
}

}  // namespace tabulon
