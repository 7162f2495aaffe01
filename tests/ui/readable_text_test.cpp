#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include "ui/caption_button.h"
#include "ui/fit_text.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

// What the windows show can be read whole: nothing is cut at the edge of
// its control.
using ReadableText = UiTest;

// Every line of a label's text fits the label's width.
void ExpectLinesFit(const QLabel* label) {
  const QFontMetrics metrics(label->font());
  const int room = label->contentsRect().width() - label->indent() - 2 * label->margin();
  const QStringList lines = label->text().split('\n');
  EXPECT_LE(lines.size() * metrics.lineSpacing(), label->contentsRect().height()) << label->text().toStdString();
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
}

TEST_F(ReadableText, ALongPathKeepsTheChosenFolderNameInSight) {
  const std::string deep =
      "Annual Reports/Second Quarter Sales by Region/Northern Branch Offices/Quarterly Summaries";
  const std::string long_name(90, 'n');
  prefix.Dir(deep);
  prefix.Dir("Annual Reports/" + long_name + "end");
  prefix.Dir(long_name + "end");
  prefix.Dir("line\nfeed");
  const std::string long_dos = "c:\\Annual Reports\\" + long_name + "end";
  const std::string root_dos = "c:\\" + long_name + "end";
  const QString ellipsis(QChar(0x2026));
  struct Case {
    const char* dos;
    QString first;     // how the label's text must start
    QString last;      // and end
    QString tooltip;   // the whole path
  };
  const Case cases[] = {
      {"c:\\Annual Reports\\Second Quarter Sales by Region\\Northern Branch Offices\\Quarterly Summaries",
       "c:\\", "\\Quarterly Summaries",
       "c:\\Annual Reports\\Second Quarter Sales by Region\\Northern Branch Offices\\Quarterly Summaries"},
      // A name too long on its own keeps its start and end, in the room of
      // the folders above it.
      {nullptr, ellipsis + "\\nnn", "nnend", QString::fromStdString(long_dos)},
      {nullptr, "c:\\nnn", "nnend", QString::fromStdString(root_dos)},
      {"c:\\line\nfeed", "c:\\", QString("c:\\line") + QChar(QChar::ReplacementCharacter) + "feed",
       QString("c:\\line") + QChar(QChar::ReplacementCharacter) + "feed"},
  };
  for (bool custom_app : {false, true}) {
    QWidget* window = custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                 : static_cast<QWidget*>(windows->ShowFileIO());
    auto* label = Find<QLabel>(window, "lblDirName");
    auto* dirs = Find<DirList>(window, "dirDirectory");
    for (const Case& c : cases) {
      const std::string dos = c.dos ? c.dos : c.tooltip.toStdString();
      SCOPED_TRACE((custom_app ? "Custom App Selection " : "Directory Selection ") + dos);
      ASSERT_TRUE(dirs->SetPath(dos).ok());
      const QString shown = QString(label->text()).remove('\n');
      EXPECT_TRUE(shown.startsWith(c.first)) << label->text().toStdString();
      EXPECT_TRUE(shown.endsWith(c.last)) << label->text().toStdString();
      EXPECT_EQ(label->toolTip(), c.tooltip);
      ExpectLinesFit(label);
    }
  }
  // The Directory Selection label has room for two lines and uses them.
  frmFile_IO* io = windows->ShowFileIO();
  ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath(cases[0].dos).ok());
  EXPECT_EQ(Find<QLabel>(io, "lblDirName")->text().count('\n'), 1);
}

TEST_F(ReadableText, FitPathElidesTheMiddleOnly) {
  const QFontMetrics metrics(QFont("Arial", 10));
  const QString path = "c:\\one\\two\\three\\four\\five\\six\\seven\\the last name";
  const int width = metrics.horizontalAdvance("c:\\one\\two\\three\\");
  // Room enough: the whole path, broken after backslashes.
  QStringList whole = FitPath(path, metrics, width, 10);
  EXPECT_EQ(whole.join(QString()), path);
  for (const QString& line : whole) EXPECT_LE(metrics.horizontalAdvance(line), width);
  // Two lines: the start, an ellipsis, the last name whole.
  QStringList two = FitPath(path, metrics, width, 2);
  ASSERT_LE(two.size(), 2);
  const QString shown = two.join(QString());
  EXPECT_TRUE(shown.startsWith("c:\\one")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QString(QChar(0x2026)) + "\\the last name")) << shown.toStdString();
  for (const QString& line : two) EXPECT_LE(metrics.horizontalAdvance(line), width);
  // Room for the last name only: it goes without the drive.
  const QString name_only = QString(QChar(0x2026)) + "\\the last name";
  EXPECT_EQ(FitPath(path, metrics, metrics.horizontalAdvance(name_only), 1), QStringList{name_only});
}

TEST_F(ReadableText, DeepFoldersIndentOnlyTheirOwnLevels) {
  std::string deep;
  for (int i = 0; i < 30; ++i) deep += "level/";
  prefix.Dir(deep + "leaf");
  prefix.Dir("leaf");
  frmFile_IO* io = windows->ShowFileIO();
  auto* list = Find<DirList>(io, "dirDirectory");
  // The width an entry asks for: its indent, icon and name.
  auto hint = [list](int row) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.decorationSize = list->iconSize();
    return list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).width();
  };
  ASSERT_TRUE(list->SetPath("c:\\").ok());
  const int root_shallow = hint(0);
  const int leaf_shallow = hint(list->row(list->findItems("leaf", Qt::MatchExactly)[0]));
  std::string dos = "c:";
  for (int i = 0; i < 30; ++i) dos += "\\level";
  ASSERT_TRUE(list->SetPath(dos).ok());
  ASSERT_EQ(list->item(list->count() - 1)->text(), "leaf");
  EXPECT_EQ(hint(0), root_shallow);  // the drive's root is not pushed right
  // The deepest name is indented by at most a third of the list.
  EXPECT_LE(hint(list->count() - 1) - leaf_shallow, list->width() / 3);
}

TEST_F(ReadableText, CaptionsMakerLineAndDriveTargetsAreWhole) {
  InventoryOf("c:\\work");
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  // "    Select Application" wraps onto two lines, as a long caption does.
  auto* select = Find<CaptionButton>(process, "Command6");
  EXPECT_EQ(select->text(), "    Select Application");
  const QStringList lines = select->shownText().split('\n');
  ASSERT_EQ(lines.size(), 2) << select->shownText().toStdString();
  EXPECT_EQ(lines[0].trimmed(), "Select");
  EXPECT_EQ(lines[1].trimmed(), "Application");
  for (const char* name : {"Command2", "Command3", "Command4", "Command5", "Command6", "Command7",
                           "Command8"}) {
    auto* button = Find<CaptionButton>(process, name);
    const QFontMetrics metrics(button->font());
    for (const QString& line : button->shownText().split('\n'))
      EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), button->width() - 4) << name;
  }

  // The maker line, whatever script font the system has.
  for (QWidget* window : {static_cast<QWidget*>(windows->ShowFileIO()),
                          static_cast<QWidget*>(windows->ShowFileSel())}) {
    auto* maker = Find<QLabel>(window, "Label2(0)");
    EXPECT_FALSE(maker->text().isEmpty());
    EXPECT_LE(QFontMetrics(maker->font()).horizontalAdvance(maker->text()), maker->width());
  }

  // A drive whose target is longer than the list: its whole text is the
  // tooltip, and the open list is wide enough for it.
  const std::string far_away = prefix.root() + "/a folder far away with a long name/deeper still";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(far_away)));
  ASSERT_EQ(symlink(far_away.c_str(), (prefix.prefix() + "/dosdevices/e:").c_str()), 0);
  frmFile_Sel* sel = windows->fileSel();
  sel->close();
  Settle();
  sel = windows->ShowFileSel();
  auto* drives = Find<DriveList>(sel, "drvDrive");
  const int e = drives->findData(QVariant(QChar('e')));
  ASSERT_GE(e, 0);
  const QString text = "e: [" + QString::fromStdString(far_away) + "]";
  EXPECT_EQ(drives->itemText(e), text);
  EXPECT_EQ(drives->itemData(e, Qt::ToolTipRole).toString(), text);
  drives->setCurrentIndex(e);
  EXPECT_EQ(drives->toolTip(), text);
  drives->showPopup();
  EXPECT_GE(drives->view()->width(), drives->view()->fontMetrics().horizontalAdvance(text));
  EXPECT_EQ(drives->view()->palette().color(QPalette::Base), drives->palette().color(QPalette::Base));
  drives->hidePopup();
}

}  // namespace
}  // namespace tabulon::testing
