#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

#include "platform/status.h"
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
// Every show returns once the window is on the screen (or after a second
// when the window system does not say so), so that a window shown before
// another is hidden keeps the screen from being empty. A window that would
// reach past the screen's bottom or right edge is moved up or left onto it.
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
  // The Please Stand By window stays up while the inventory runs and is
  // hidden once the Task Complete window is on the screen. When the
  // inventory fails, the Directory Selection window comes back at the folder
  // that was chosen (or the nearest one above it that can be opened), the
  // user is told what failed and why, and nullptr is returned.
  frmProcess* ShowProcess();
  frmFile_Sel* ShowFileSel();
  frmAbout* ShowAbout();
  // Shows the Please Stand By window without an entry count.
  frmNotice* ShowNotice();
  void HideNotice();
  // Shows a window of the program that is hidden (or brings a shown one to
  // the front) with the keyboard, and returns once it is on the screen.
  void ShowAgain(QWidget* window);

  // Ends the program at once: every window goes without its handlers.
  void End();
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
  // Shows window W, creating it first when it does not exist. What W must
  // have: a constructor W(Windows&) that builds the window without showing
  // it, and optionally a Load() that runs once, after the window is created
  // and kept, before it is first shown (the form's load handling). A Load()
  // that returns a failing Status discards the window: nothing is shown and
  // the failure is returned. A window without a Load() needs none.
  template <typename W>
  Result<W*> Show(bool activate = true);
  // Shows `window` in front, with the keyboard when `activate` is set, on the
  // screen, and waits until the window system has it on the screen.
  void Present(QWidget* window, bool activate);
  void Track(QWidget* window);
  // The windows that exist now, in the order of windows_.
  std::vector<QWidget*> Existing() const;
  // Runs CheckProgramEnd() once after `delay`, unless a check is pending.
  void ScheduleEndCheck(std::chrono::milliseconds delay);

  AppContext& app_;
  // One slot per window, found by the window's type; a window is deleted
  // before those after it.
  std::tuple<QPointer<frmFile_IO>, QPointer<frmProcess>, QPointer<frmFile_Sel>, QPointer<frmAbout>,
             QPointer<frmNotice>>
      windows_;
  bool ended_ = false;
  bool check_pending_ = false;
  bool waiting_ = false;  // inside PaintWhileWaiting: a handler is still running
  bool check_after_wait_ = false;  // an end check came during the wait
  std::function<void()> end_handler_;
};

}  // namespace tabulon
