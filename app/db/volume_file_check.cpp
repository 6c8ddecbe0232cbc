#include "db/volume_file_check.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {
constexpr qsizetype kHeaderSize = 100;

quint32 bigEndian(const QByteArray &bytes, qsizetype at, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

[[noreturn]] void refuse(const std::string &why) {
    throw std::runtime_error("the download is not a whole volume database: " + why);
}
} // namespace

namespace VolumeFileCheck {

void verify(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse("cannot read it: " + file.errorString().toStdString());
    const qint64 length = file.size();
    const QByteArray header = file.read(kHeaderSize);
    file.close();
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        refuse("it does not begin with the SQLite file header");
    // The page size is stored as 1 for 65536; anything but a power of two from 512 on is no
    // SQLite file.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        refuse("its header names no valid page size");
    // The page count in the header is the database's own only while the change counter and the
    // "valid for" number agree (every SQLite since 3.7.0 keeps them so).
    const quint32 pages = bigEndian(header, 28, 4);
    if (bigEndian(header, 24, 4) != bigEndian(header, 92, 4) || pages == 0)
        refuse("its header does not say how long it is");
    if (qint64(pages) * qint64(pageSize) != length)
        refuse("its header says " + std::to_string(qint64(pages) * qint64(pageSize)) +
               " bytes, the file has " + std::to_string(length));

    try {
        // immutable: read as it is, with no lock, journal or shared-memory file beside it.
        const QByteArray uri =
            "file:" + QUrl::fromLocalFile(path).path(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
        SQLite::Database db(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        SQLite::Statement check(db, "PRAGMA quick_check");
        std::string verdict;
        if (check.executeStep())
            verdict = check.getColumn(0).getString();
        if (verdict != "ok")
            refuse("SQLite's quick check fails: " + verdict);
        static const std::array<const char *, 4> tables{"kalvora_kitaab", "kalvora_baab",
                                                        "kalvora_hadith", "kalvora_muqaddima"};
        SQLite::Statement table(db,
                                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        for (const char *name : tables) {
            table.reset();
            table.bind(1, name);
            if (!table.executeStep())
                refuse(std::string("it holds no table ") + name);
        }
    } catch (const SQLite::Exception &error) {
        refuse(std::string("SQLite cannot read it: ") + error.what());
    }
}

QByteArray fingerprint(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile file(path);
    QByteArray header;
    if (file.open(QIODevice::ReadOnly))
        header = file.read(kHeaderSize);
    // To the file system's own precision (nanoseconds on Linux), not QFileInfo's milliseconds.
    std::error_code error;
    const auto modified =
        std::filesystem::last_write_time(std::filesystem::path(path.toStdU16String()), error);
    const qint64 ticks = error ? info.lastModified().toMSecsSinceEpoch()
                               : qint64(modified.time_since_epoch().count());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(header);
    return QByteArray::number(info.size()) + ' ' + QByteArray::number(ticks) + ' ' +
           hash.result().toHex();
}

} // namespace VolumeFileCheck
