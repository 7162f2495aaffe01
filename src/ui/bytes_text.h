#pragma once

#include <QString>
#include <string>

namespace tabulon {

// The program's 8-bit text as shown on the screen (the locale's encoding).
inline QString Shown(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// A name or path as the lists and labels show it: the screen text, with
// each control character (a line feed, a tab, DEL) shown as U+FFFD, the
// mark a byte that is not text already gets, so that it never breaks or
// hides a line.
inline QString ShownName(const std::string& text) {
  QString shown = Shown(text);
  for (QChar& c : shown)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar::ReplacementCharacter;
  return shown;
}

// Screen text back as the program's 8-bit text.
inline std::string Bytes(const QString& text) {
  QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace tabulon
