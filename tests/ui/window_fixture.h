#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "support/core_fixture.h"
#include "ui/app_context.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"

namespace tabulon {
class frmProcess;
}

namespace tabulon::testing {

// Records every message box instead of showing it.
class RecordingBoxes : public MessageBoxes {
 public:
  struct Box {
    std::string text, caption;
    int style;
  };
  std::vector<Box> boxes;
  // Called with each box as it would show, when set.
  std::function<void(const Box&)> on_show;

 protected:
  void Present(const std::string& text, const std::string& caption, int style) override {
    boxes.push_back({text, caption, style});
    if (on_show) on_show(boxes.back());
  }
};

// The core fixture (a temporary prefix, the real interpreter behind a
// recording runner, a fresh shared record), a message-box recorder and the
// program's windows, with the program living in c:\Tabulon App. The working
// directory is drive C's "work" folder.
class UiTest : public CoreTest {
 protected:
  UiTest();
  ~UiTest() override;

  // Runs pending events (deferred program-end checks, deletions).
  static void Settle();
  template <typename T = QWidget>
  static T* Find(QWidget* window, const char* name) {
    T* w = window ? window->findChild<T*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void Click(QWidget* window, const char* button);
  // Makes `window` the active window, so that its keys and shortcuts work.
  static void Activate(QWidget* window);
  // Gives `control` the focus and presses `key` as the window system would
  // deliver it, through the window's shortcuts to the focused control.
  static void Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  // Opens (double-clicks) the directory list entry whose name ends in `name`.
  static bool OpenEntry(QWidget* window, const std::string& name);
  // Directory Selection with `dos_dir` opened, then OK.
  void InventoryOf(const std::string& dos_dir);
  // The windows open at once after an inventory of c:\data: Task Complete,
  // Custom App Selection (by its button), a new Directory Selection and
  // About; nullptr where one did not open.
  struct EveryWindow {
    QWidget* io;
    frmProcess* process;
    QWidget* sel;
    QWidget* about;
  };
  EveryWindow OpenEveryWindow();

  RecordingBoxes boxes;
  AppContext app;
  std::unique_ptr<Windows> windows;
  bool ended = false;
  std::string old_cwd;
};

}  // namespace tabulon::testing
