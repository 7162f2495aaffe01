// Every link of a report, resolved as a browser resolves it against the
// report's base address, names a file that exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QUrl>
#include <regex>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "report/inventory_run.h"
#include "state/shared_state.h"
#include "support/recording_view.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadFile;
using testing::TempPrefix;

std::vector<std::string> Attributes(const std::string& html, const std::string& name) {
  std::vector<std::string> values;
  const std::regex re(name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it)
    values.push_back((*it)[1]);
  return values;
}

TEST(HtmlLinks, EveryLinkOfAReportOpensItsPage) {
  TempPrefix p;
  p.Dir("Tabulon App");
  const std::vector<std::string> pages = {
      "site/top.htm",          "site/a b/page one.htm",    "site/#hash/x.htm",
      "site/100%/y.htm",       "site/what?/z.htm",         "site/\xc3\xa9t\xc3\xa9/w.htm",
      "site/tab\there.htm",    "site/Long Subfolder Name/deep/v.htm",
      "site/a&b/c \"q\".htm",  "site/Long Subfolder Name/deep/\xff raw.htm"};
  for (const std::string& page : pages) p.File(page, "<p>");
  testing::RecordingView view;
  SharedState().Reset();
  SharedState().Inventory_Dir = SharedState().Chosen_Path = "c:\\site\\";
  testing::RecordingRunner runner(p.drives(), true);
  ExecContext exec{p.drives(), runner};
  ASSERT_TRUE(InventoryRun(exec, view, "c:\\Tabulon App").ok());
  const std::string html = ReadFile(p.c("Tabulon App/FILE_DAT.html"));

  std::vector<std::string> bases = Attributes(html, "href");
  ASSERT_FALSE(bases.empty());
  const QUrl base(QString::fromLatin1(bases[0].c_str()), QUrl::StrictMode);
  ASSERT_TRUE(base.isValid()) << bases[0];
  EXPECT_EQ(base.scheme(), "file");
  std::vector<std::string> links(bases.begin() + 1, bases.end());
  EXPECT_EQ(links.size(), pages.size());
  for (const std::string& link : links) {
    const QUrl target = base.resolved(QUrl(QString::fromLatin1(link.c_str()), QUrl::StrictMode));
    EXPECT_EQ(target.scheme(), "file") << link;
    const QByteArray path = QByteArray::fromPercentEncoding(target.path(QUrl::FullyEncoded).toLatin1());
    struct stat st;
    EXPECT_EQ(stat(path.constData(), &st), 0) << link << " -> " << path.constData();
  }
}

}  // namespace
}  // namespace tabulon
