#pragma once

#include <QString>

#include <variant>

// The key of a box entry: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Ordering (std::variant's): every integer key before every text key, integers by value, texts
// by UTF-16 code unit.
using BoxKey = std::variant<quint32, QString>;

// Integer keys hold the range 0 to 0xFFFFFFFF; a wider integer fails with HiveError.
BoxKey boxKeyFromInt(qint64 value);
inline constexpr qint64 kLargestIntegerKey = 0xFFFFFFFFLL;
constexpr bool fitsIntegerKey(qint64 value) {
    return value >= 0 && value <= kLargestIntegerKey;
}
// Text keys are limited to 255 bytes in UTF-8; a longer text fails with HiveError.
BoxKey boxKeyFromText(const QString &text);
// For diagnostics: the number, or the text in double quotes.
QString boxKeyToString(const BoxKey &key);
