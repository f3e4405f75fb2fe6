/*
 * Converts between Text and QString through little-endian UTF-16 with a two-byte terminator.
 * ToQString packs byte pairs into QChars, and FromQString builds the same layout for Utf16ToText.
 */
#include "app/qt_text.h"

#include "textutil/codepage.h"

namespace vostrel {

QString ToQString(const Text& text) {
  const Bytes units = TextToUtf16(text, kCodePage936);  // little-endian, zero-terminated
  QString string;
  string.reserve(static_cast<qsizetype>(units.size() / 2));
  // Stopping at i + 3 leaves out the final pair, the terminator. Example: six bytes give two
  // characters.
  for (std::size_t i = 0; i + 3 < units.size(); i += 2) {
    string.append(QChar(static_cast<char16_t>(units[i] | units[i + 1] << 8)));
  }
  return string;
}

Text FromQString(const QString& string) {
  Bytes units;
  units.reserve(static_cast<std::size_t>(string.size()) * 2 + 2);
  for (const QChar unit : string) {
    units.push_back(static_cast<std::uint8_t>(unit.unicode() & 0xFF));
    units.push_back(static_cast<std::uint8_t>(unit.unicode() >> 8));
  }
  units.push_back(0);
  units.push_back(0);
  return Utf16ToText(units, kCodePage936);
}

}  // namespace vostrel
