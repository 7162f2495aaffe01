#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QLabel>
#include <algorithm>

#include "ui/frm_file_io.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

using StandBy = UiTest;

// Records the texts a label had each time it was painted.
class PaintedTexts : public QObject {
 public:
  std::vector<QString> texts;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      QString text = static_cast<QLabel*>(watched)->text();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
    return false;
  }
};

// `folders` folders of `files` empty files each under host directory `dir`;
// returns how many entries were made, or -1.
long MakeTree(const std::string& dir, int folders, int files) {
  if (mkdir(dir.c_str(), 0755) != 0) return -1;
  long made = 0;
  for (int f = 0; f < folders; ++f) {
    const std::string sub = dir + "/folder " + std::to_string(f);
    if (mkdir(sub.c_str(), 0755) != 0) return -1;
    ++made;
    int fd = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (int i = 0; i < files; ++i) {
      const std::string name = "file " + std::to_string(i) + ".txt";
      if (mknodat(fd, name.c_str(), S_IFREG | 0644, 0) != 0) {
        close(fd);
        return -1;
      }
      ++made;
    }
    close(fd);
  }
  return made;
}

// Removes what MakeTree made, quicker than a general walk.
void RemoveTree(const std::string& dir, int folders, int files) {
  for (int f = 0; f < folders; ++f) {
    const std::string sub = dir + "/folder " + std::to_string(f);
    int fd = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    for (int i = 0; i < files; ++i)
      unlinkat(fd, ("file " + std::to_string(i) + ".txt").c_str(), 0);
    close(fd);
    rmdir(sub.c_str());
  }
  rmdir(dir.c_str());
}

constexpr int kFolders = 200, kFiles = 1000;

TEST_F(StandBy, TheCountMovesWhileTheListingGrowsAndEndsAtItsEntries) {
  const long entries = MakeTree(prefix.c("big"), kFolders, kFiles);
  ASSERT_EQ(entries, kFolders * (kFiles + 1));
  // What the user could have seen: the texts the count label was painted
  // with while the interpreter ran and after it.
  PaintedTexts painted;
  QLabel* count = nullptr;
  runner.set_idle([&] {
    if (!count && windows->notice()) {
      count = windows->notice()->findChild<QLabel*>("lblCount");
      if (count) count->installEventFilter(&painted);
    }
    windows->PaintWhileWaiting();
  });
  InventoryOf("c:\\big");
  ASSERT_NE(windows->process(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  ASSERT_NE(count, nullptr);
  std::vector<long> counts;
  for (const QString& text : painted.texts) {
    if (text.isEmpty()) continue;  // before the first count
    bool ok = false;
    counts.push_back(text.section(' ', 0, 0).remove(',').toLong(&ok));
    ASSERT_TRUE(ok) << text.toStdString();
  }
  ASSERT_GE(counts.size(), 2u);  // it moved: at least one count before the last
  EXPECT_GT(counts.front(), 0);  // the first count shows rows, not an empty listing
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(counts.back(), entries);
  EXPECT_EQ(painted.texts.back(), CountText(entries));
  // The next run starts without the old count.
  EXPECT_EQ(windows->ShowNotice()->findChild<QLabel*>("lblCount")->text(), "");
  RemoveTree(prefix.c("big"), kFolders, kFiles);
}

// Records, at every show and hide of a window and at every message box,
// which windows of the program are on the screen at that moment.
class ScreenWatch : public QObject {
 public:
  struct Moment {
    std::string event;
    std::vector<std::string> shown;
  };
  std::vector<Moment> moments;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && IsWindow(w))
      Record((event->type() == QEvent::Show ? "show " : "hide ") + Name(w),
             event->type() == QEvent::Hide ? w : nullptr, false);
    return false;
  }
  // `going` is the window being hidden; `box` a message box being shown.
  void Record(const std::string& event, QWidget* going, bool box) {
    Moment m{event, {}};
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != going && IsWindow(w) && w->isVisible()) m.shown.push_back(Name(w));
    if (box) m.shown.push_back("message box");
    moments.push_back(m);
  }
  std::string Dump() const {
    std::string out;
    for (const Moment& m : moments) {
      out += m.event + ":";
      for (const std::string& s : m.shown) out += " " + s;
      out += "\n";
    }
    return out;
  }

 private:
  static bool IsWindow(QWidget* w) {
    return w && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
           !qobject_cast<QFocusFrame*>(w);
  }
  static std::string Name(QWidget* w) { return w->objectName().toStdString(); }
};

TEST_F(StandBy, AWindowIsOnTheScreenAtEveryMomentOfARunAViewerNewAndAFailure) {
  prefix.File("data/a.txt");
  frmFile_IO* io = windows->ShowFileIO();
  ScreenWatch watch;
  qApp->installEventFilter(&watch);
  boxes.on_show = [&](const RecordingBoxes::Box& box) {
    watch.Record("box " + box.text, nullptr, true);
  };

  ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath("c:\\data").ok());
  Click(io, "cmdOK");  // the inventory
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  Click(process, "Command2");  // Excel is found and started
  prefix.RemoveViewers();
  Click(process, "Command3");  // Netscape is looked for in vain
  EXPECT_EQ(process->StatusText(), "Netscape not found on C: Drive.");
  Click(process, "Command9");  // New
  Settle();
  prefix.Dir("Tabulon App/FILE_DAT.txt.partial");  // the next run fails
  io = windows->fileIO();
  ASSERT_NE(io, nullptr);
  ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath("c:\\data").ok());
  Click(io, "cmdOK");
  Settle();
  qApp->removeEventFilter(&watch);
  boxes.on_show = nullptr;

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(windows->fileIO(), nullptr);
  for (const ScreenWatch::Moment& m : watch.moments)
    EXPECT_FALSE(m.shown.empty()) << "nothing on the screen at \"" << m.event << "\":\n"
                                  << watch.Dump();
  // Please Stand By came up for the inventory, both viewer searches and the
  // failed run, and is down at the end.
  EXPECT_EQ(std::count_if(watch.moments.begin(), watch.moments.end(),
                          [](const ScreenWatch::Moment& m) { return m.event == "show frmNotice"; }),
            4)
      << watch.Dump();
  EXPECT_FALSE(windows->notice()->isVisible());
}

TEST_F(StandBy, CountTexts) {
  const std::pair<long, const char*> cases[] = {
      {0, "0 entries listed"},          {1, "1 entry listed"},
      {999, "999 entries listed"},      {1000, "1,000 entries listed"},
      {200200, "200,200 entries listed"}, {12345678, "12,345,678 entries listed"},
  };
  for (const auto& [entries, text] : cases) EXPECT_EQ(CountText(entries), text);
}

}  // namespace
}  // namespace tabulon::testing
