/*
 * Gives the hive tests a way to see the program's log lines, to read and write whole files, and to
 * build and unwrap HiveHadith values. LogCapture puts itself in as the process-wide Qt message
 * handler and restores the earlier one when destroyed; the static handler finds it through one
 * shared pointer, so only one capture may live at a time.
 */
#pragma once

#include "core/logging.h"
#include "db/hive/box_value.h"
#include "db/hive/hive_hadith.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <memory>

// Collects the program's debug lines (category dusarLog) while it lives.
class LogCapture {
public:
    LogCapture() {
        _active = this;
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(_previous);
        _active = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return _lines; }
    bool contains(const QString &line) const { return _lines.contains(line); }
    void clear() { _lines.clear(); }

private:
    // Lines of the dusarLog category are kept and go no further. Others are passed to the handler
    // that was installed before.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (_active && context.category &&
            qstrcmp(context.category, dusarLog().categoryName()) == 0) {
            _active->_lines.append(message);
            return;
        }
        if (_active && _active->_previous)
            _active->_previous(type, context, message);
    }

    static inline LogCapture *_active = nullptr;
    QtMessageHandler _previous = nullptr;
    QStringList _lines;
};

// A file that cannot be opened reads as empty, just like a file of zero bytes.
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A small record with texts in both scripts.
inline std::shared_ptr<HiveHadith> makeHadith(std::int64_t id, std::int64_t bookId = 365,
                                              std::optional<std::int64_t> idKitaab = 3) {
    // The second argument follows from the id, so makeHadith(7) passes 17.
    return std::make_shared<HiveHadith>(
        id, 10 + id, idKitaab, QString::number(id), QStringLiteral("قال رسول الله %1").arg(id),
        QStringLiteral("قال رسول الله"), QStringLiteral("Расулуллоҳ айтдилар: %1").arg(id), bookId);
}

inline BoxValue hadithValue(std::int64_t id, std::int64_t bookId = 365) {
    return BoxValue(makeHadith(id, bookId));
}

// Gives null for a value that is no record, and for a record of another class.
inline const HiveHadith *asHadith(const BoxValue &value) {
    const auto *record = std::get_if<BoxRecord>(&value);
    return record ? dynamic_cast<const HiveHadith *>(record->get()) : nullptr;
}
