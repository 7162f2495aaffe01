/*
 * Checks that short dates read back as the dates they were written from, first against fixed C
 * locale texts and then by a round trip in several locales. The locale is switched for the calling
 * thread only, and each reader is built while its locale is in force. Locales the system lacks are
 * passed over.
 */
#include "viewers/short_date.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <optional>

namespace tabulon {
namespace {

// Runs `body` with LC_TIME of `name` on this thread; false when the system
// has no such locale.
template <class Body>
bool InLocale(const char* name, const Body& body) {
  locale_t wanted = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (!wanted) return false;
  // The earlier locale is put back before the new one is freed, since a locale in use must not be
  // freed. A failed ASSERT in a lambda body returns from the lambda only, so this still happens.
  locale_t before = uselocale(wanted);
  body();
  uselocale(before);
  freelocale(wanted);
  return true;
}

TEST(ShortDate, ReadsTheCLocaleFormWithTheListingsCenturies) {
  ShortDateReader reader;  // the tests run under LC_ALL=C: 11/30/96
  ASSERT_TRUE(reader.learnt());
  struct Case {
    const char* text;
    std::optional<DateValue> date;
  };
  // Two-digit years 80 to 99 are 19yy and 00 to 79 are 20yy, so 80 gives 1980 but 79 gives 2079.
  const Case cases[] = {
      {"11/30/96", DateValue{1996, 11, 30}},
      {"01/01/80", DateValue{1980, 1, 1}},
      {"12/31/79", DateValue{2079, 12, 31}},
      {"06/15/30", DateValue{2030, 6, 15}},
      {"02/29/00", DateValue{2000, 2, 29}},
      {"02/29/81", std::nullopt},
      {"13/01/96", std::nullopt},
      {"00/10/96", std::nullopt},
      {"11/30/1996", std::nullopt},
      {"11-30-96", std::nullopt},
      {"11/30/96 ", std::nullopt},
      {"<DIR>      ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(reader.Read(c.text), c.date) << c.text;
}

TEST(ShortDate, EveryDateOfTheListingsRangeComesBackInEachLocale) {
  int locales = 0;
  for (const char* name : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
    const bool present = InLocale(name, [&] {
      ShortDateReader reader;
      ASSERT_TRUE(reader.learnt()) << name;
      for (int year = 1980; year <= 2079; ++year)
        for (int month = 1; month <= 12; ++month)
          for (int day : {1, 9, 10, 28}) {
            const DateValue date{year, month, day};
            ASSERT_EQ(reader.Read(ShortDateText(date)), date) << name << " " << ShortDateText(date);
          }
    });
    locales += present;
  }
  EXPECT_GE(locales, 1);
}

}  // namespace
}  // namespace tabulon
