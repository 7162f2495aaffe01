// Every link of a report, resolved as a browser resolves it against the
// report's base address, names a file that exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QUrl>
#include <regex>

#include "support/core_fixture.h"

namespace tabulon {
namespace {

using HtmlLinks = testing::CoreTest;

// Collects the values in the order they stand in the page, on which the caller relies to take the
// base address first. A value ends at the next double quote and comes back as written, with
// nothing decoded.
std::vector<std::string> Attributes(const std::string& html, const std::string& name) {
  std::vector<std::string> values;
  const std::regex re(name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it)
    values.push_back((*it)[1]);
  return values;
}

TEST_F(HtmlLinks, EveryLinkOfAReportOpensItsPage) {
  prefix.Dir("Tabulon App");
  const std::vector<std::string> pages = {
      "site/top.htm",          "site/a b/page one.htm",    "site/#hash/x.htm",
      "site/100%/y.htm",       "site/what?/z.htm",         "site/\xc3\xa9t\xc3\xa9/w.htm",
      "site/tab\there.htm",    "site/Long Subfolder Name/deep/v.htm",
      "site/a&b/c \"q\".htm",  "site/Long Subfolder Name/deep/\xff raw.htm"};
  for (const std::string& page : pages) prefix.File(page, "<p>");
  const testing::InventoryOutcome run = Inventory("c:\\site\\");
  ASSERT_TRUE(run.status.ok());
  const std::string& html = run.html;

  std::vector<std::string> bases = Attributes(html, "href");
  ASSERT_FALSE(bases.empty());
  // StrictMode makes an address invalid when it holds characters that should have been escaped,
  // instead of mending it, so an escape left out of the report is not hidden here.
  const QUrl base(QString::fromLatin1(bases[0].c_str()), QUrl::StrictMode);
  ASSERT_TRUE(base.isValid()) << bases[0];
  EXPECT_EQ(base.scheme(), "file");
  // The first href is that of the base element in the head, so the links of the rows start at the
  // second.
  std::vector<std::string> links(bases.begin() + 1, bases.end());
  EXPECT_EQ(links.size(), pages.size());
  for (const std::string& link : links) {
    const QUrl target = base.resolved(QUrl(QString::fromLatin1(link.c_str()), QUrl::StrictMode));
    EXPECT_EQ(target.scheme(), "file") << link;
    // Decoded to bytes rather than to a QString: one name holds the lone byte \xff, which is no
    // UTF-8, and stat needs that very byte back from %FF.
    const QByteArray path = QByteArray::fromPercentEncoding(target.path(QUrl::FullyEncoded).toLatin1());
    struct stat st;
    EXPECT_EQ(stat(path.constData(), &st), 0) << link << " -> " << path.constData();
  }
}

}  // namespace
}  // namespace tabulon
