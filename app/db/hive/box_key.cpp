/*
 * Checks a raw integer or text against the key limits before wrapping it in a BoxKey.
 */
#include "db/hive/box_key.h"

#include "db/hive/hive_error.h"

BoxKey boxKeyFromInt(qint64 value) {
    if (!fitsIntegerKey(value))
        throw HiveError(
            QStringLiteral("Integer keys need to be in the range 0 - 0xFFFFFFFF, not %1.")
                .arg(value));
    // The range check makes this narrowing lossless; index 0 is the integer alternative.
    return BoxKey(std::in_place_index<0>, static_cast<quint32>(value));
}

BoxKey boxKeyFromText(const QString &text) {
    // The limit counts encoded bytes: 128 two-byte letters make 256 and are refused.
    if (text.toUtf8().size() > 255)
        throw HiveError(QStringLiteral("Text keys can be at most 255 bytes long."));
    return BoxKey(std::in_place_index<1>, text);
}

QString boxKeyToString(const BoxKey &key) {
    if (const auto *number = std::get_if<quint32>(&key))
        return QString::number(*number);
    return QLatin1Char('"') + std::get<QString>(key) + QLatin1Char('"');
}
