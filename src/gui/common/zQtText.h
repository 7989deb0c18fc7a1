#pragma once
#include <QString>
#include <string>

// UTF-8 at the core's side, UTF-16 at Qt's.
inline QString Q(const std::string& AText) {
  return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
}
inline std::string U(const QString& AText) {
  const QByteArray Bytes = AText.toUtf8();
  return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
