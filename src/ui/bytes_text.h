#pragma once

#include <QString>
#include <string>

namespace tabulon {

// The program's 8-bit text as shown on the screen (the locale's encoding).
inline QString Shown(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Screen text back as the program's 8-bit text.
inline std::string Bytes(const QString& text) {
  QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace tabulon
