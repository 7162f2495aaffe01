#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "ui/app_context.h"

namespace tabulon {

class frmFile_IO;
class frmProcess;
class frmFile_Sel;
class frmAbout;
class frmNotice;

// Keeps the program's five windows: each exists at most once, is created
// (and loaded) on its first show, shown modeless, and discarded when closed.
// Showing a window that exists brings it to the front and gives it the
// keyboard (the Please Stand By window excepted, which takes no input).
// Ends the program when a handling has finished and no window is shown (a
// hidden window does not count), or at once on End().
class Windows : public QObject {
  Q_OBJECT
 public:
  explicit Windows(AppContext& app);
  ~Windows() override;

  AppContext& app() { return app_; }

  frmFile_IO* ShowFileIO();
  // Creates the Task Complete window, which runs the inventory, and shows it.
  // When the inventory fails, the user is told what failed and why, the
  // Directory Selection window comes back, and nullptr is returned.
  frmProcess* ShowProcess();
  frmFile_Sel* ShowFileSel();
  frmAbout* ShowAbout();
  // Shows the Please Stand By window without an entry count.
  frmNotice* ShowNotice();
  void HideNotice();

  // Ends the program at once: every window goes without its handlers.
  void End();
  bool ended() const { return ended_; }
  // What End() does last; by default it leaves the event loop.
  void set_end_handler(std::function<void()> handler) { end_handler_ = std::move(handler); }

  // The windows that exist now, or nullptr.
  frmFile_IO* fileIO() const;
  frmProcess* process() const;
  frmFile_Sel* fileSel() const;
  frmAbout* about() const;
  frmNotice* notice() const;

  // Ends the program when none of its windows is shown and no message box
  // is open. Runs after every close or hide, once the handling is over.
  void CheckProgramEnd();

  // Lets the windows repaint while a handler waits for a child process; user
  // input waits until the handler has finished. The command runner calls it.
  void PaintWhileWaiting();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename W>
  W* Show(QPointer<W>& slot, bool activate = true);
  void Track(QWidget* window);

  AppContext& app_;
  QPointer<frmFile_IO> file_io_;
  QPointer<frmProcess> process_;
  QPointer<frmFile_Sel> file_sel_;
  QPointer<frmAbout> about_;
  QPointer<frmNotice> notice_;
  bool ended_ = false;
  bool check_pending_ = false;
  bool waiting_ = false;  // inside PaintWhileWaiting: a handler is still running
  std::function<void()> end_handler_;
};

}  // namespace tabulon
