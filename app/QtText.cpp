/*
 * Converts between CP932 byte strings and QString through UTF-8. fromQ first converts the whole
 * text, and only if that throws does it convert code point by code point, writing '?' for each
 * failure.
 */
#include "app/QtText.h"

#include <QList>

#include "platform/cp932.h"

QString toQ(const std::string& cp932) { return QString::fromStdString(plat::cp932::toUtf8Lossy(cp932)); }

std::string fromQ(const QString& text) {
  try {
    return plat::cp932::fromUtf8(text.toStdString());
  } catch (...) {
  }
  std::string out;
  for (const uint cp : text.toUcs4()) {
    try {
      out += plat::cp932::fromUtf8(QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toStdString());
    } catch (...) {
      out += '?';
    }
  }
  return out;
}

std::string cp932Of(const char* utf8) { return plat::cp932::fromUtf8(utf8); }
