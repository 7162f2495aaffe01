/*
 * Runs the interface tests without a display by giving Qt its offscreen platform before the
 * QApplication is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdio>

namespace {
// The offscreen platform warns about window operations it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHandler);
  QApplication app(argc, argv);
  // On Unix, QApplication adopts the environment's locale, so the C locale is set after it.
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
