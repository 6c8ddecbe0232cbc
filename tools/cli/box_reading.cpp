/*
 * Turns one box file into a plain list of hadiths: the path is checked, the file opened and
 * decoded whole, and each record copied out. An empty list stands for a missing file or a box with
 * other content, while nullopt always comes with a text in error.
 */
#include "box_reading.h"

#include "db/hive/box_file_reader.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"
#include "utils/files/regular_file.h"

#include <QDir>
#include <QFile>

#include <memory>

std::optional<QList<HiveHadith>> readHadithBox(const QString &folder, const QString &boxName,
                                               QString *error) {
    // File names are lower case whatever the caller passes: box "Abc" is looked for as "abc.hive".
    const QString path = QDir(folder).filePath(boxName.toLower() + QStringLiteral(".hive"));
    if (dusar::files::entryKind(path) == dusar::files::EntryKind::Missing)
        return QList<HiveHadith>();
    // A link, a FIFO or a device is refused rather than followed or waited on.
    QFile file;
    QString why;
    bool notRegular = false;
    if (!dusar::files::openRegularFile(file, path, QIODevice::ReadOnly, &why, &notRegular)) {
        *error = notRegular ? QStringLiteral("cannot open %1: not a regular file").arg(path) : why;
        return std::nullopt;
    }
    TypeRegistry registry;
    // The adapter has to be registered before the read, which decodes the hadith records through
    // it.
    registry.registerAdapter(std::make_shared<HiveHadithAdapter>());
    BoxFileContents contents;
    try {
        contents = BoxFileReader::read(file, &registry);
    } catch (const HiveError &failure) {
        *error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), failure.message());
        return std::nullopt;
    }
    QList<HiveHadith> hadiths;
    hadiths.reserve(qsizetype(contents.entries.size()));
    for (const auto &[key, entry] : contents.entries) {
        const auto *record = std::get_if<BoxRecord>(&entry.value);
        const auto *hadith = record ? dynamic_cast<const HiveHadith *>(record->get()) : nullptr;
        // One entry that is not a hadith discards those already gathered, so the caller never gets
        // a partial list.
        if (!hadith)
            return QList<HiveHadith>();
        hadiths.append(*hadith);
    }
    return hadiths;
}
