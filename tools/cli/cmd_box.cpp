// dusarkalvora-cli box dump | box load: the search index boxes without a window.
#include "cli_command.h"

#include "db/db_helper_desktop.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"
#include "db/hive/type_registry.h"
#include "db/volume_file_check.h"
#include "engine/platform_folders.h"
#include "utils/files/regular_file.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include "core/wait_for.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

// Returns text as a quoted JSON string. Only the quote, the backslash and control characters are
// escaped; everything else, Arabic and Cyrillic included, is copied unit by unit, so surrogate
// pairs stay in order, and writeOut turns the whole line into UTF-8.
QString jsonString(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            // JSON allows no raw control character in a string. Those without a short form get
            // four hex digits padded with zeros, so 0x1F ends in 001f.
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// An integer key is written as a bare number and a text key as a quoted string, so key 5 and key
// "5" stay distinct in the dump.
QString jsonKey(const BoxKey &key) {
    if (const auto *number = std::get_if<quint32>(&key))
        return QString::number(*number);
    return jsonString(std::get<QString>(key));
}

// The case numbers are positions in the BoxValue variant and must follow its order of
// alternatives: std::get throws when the type asked for is not the one held. Whatever has no case
// here, a record included, is written as null.
QString jsonValue(const BoxValue &value) {
    switch (value.index()) {
    case 1:
        return QString::number(std::get<std::int64_t>(value));
    case 2: {
        // JSON has no infinity or NaN, so these become null. Seventeen significant digits are
        // enough to read the same double back.
        const double number = std::get<double>(value);
        return std::isfinite(number) ? QString::number(number, 'g', 17) : QStringLiteral("null");
    }
    case 3:
        return std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
    case 4:
        return jsonString(std::get<QString>(value));
    default:
        return QStringLiteral("null");
    }
}

// One line per live entry: a HiveHadith with its fields, any other value as "value".
QString entryLine(const BoxKey &key, const BoxValue &value) {
    // Both steps can give null: get_if when the value is no record, dynamic_cast when the record
    // is of another type. Either way the entry still gets a line, so the dump has one for each
    // entry.
    const auto *record = std::get_if<BoxRecord>(&value);
    const auto *hadith = record ? dynamic_cast<const HiveHadith *>(record->get()) : nullptr;
    if (!hadith)
        return QStringLiteral("{\"key\":%1,\"value\":%2}").arg(jsonKey(key), jsonValue(value));
    return QStringLiteral("{\"key\":") + jsonKey(key) + QStringLiteral(",\"id\":") +
           QString::number(hadith->id) + QStringLiteral(",\"idBaab\":") +
           QString::number(hadith->idBaab) + QStringLiteral(",\"idKitaab\":") +
           (hadith->idKitaab ? QString::number(*hadith->idKitaab) : QStringLiteral("null")) +
           QStringLiteral(",\"hadisNr\":") + jsonString(hadith->hadisNr) +
           QStringLiteral(",\"arContent\":") + jsonString(hadith->arContent) +
           QStringLiteral(",\"arContentHarakatsiz\":") + jsonString(hadith->arContentHarakatsiz) +
           QStringLiteral(",\"uzContent\":") + jsonString(hadith->uzContent) +
           QStringLiteral(",\"bookId\":") + QString::number(hadith->bookId) + QLatin1Char('}');
}

// Writes through the C stream with an explicit length. The bytes may stay in the buffer of stdout,
// which is why dump and load call fflush before they return success.
void writeOut(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns 1 so that a caller can report and leave in one statement. Usage errors are written as
// "return fail(...), 2": the comma operator drops the 1 and the exit code is 2.
int fail(const QString &message) {
    QTextStream(stderr) << message << '\n';
    return 1;
}

// Reads the file as it is: no lock, no recovery, no compaction; the file is opened read-only.
int dump(const QStringList &arguments) {
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: dusarkalvora-cli box dump FILE")), 2;
    // A link, a FIFO or a device is refused rather than followed or waited on.
    QFile file;
    QString why;
    bool notRegular = false;
    if (!dusar::files::openRegularFile(file, arguments.first(), QIODevice::ReadOnly, &why,
                                       &notRegular))
        return fail(
            notRegular ? QStringLiteral("cannot open %1: not a regular file").arg(arguments.first())
                       : why);
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<HiveHadithAdapter>());
    BoxFileContents contents;
    try {
        contents = BoxFileReader::read(file, &registry);
    } catch (const HiveError &error) {
        return fail(error.message());
    }
    // Damage does not stop the dump: the entries that were decoded are printed first.
    for (const auto &[key, entry] : contents.entries)
        writeOut(entryLine(key, entry.value));
    // The leading # sets the summary apart from the JSON lines, each of which starts with a brace.
    writeOut(QStringLiteral("# entries=%1 superseded=%2 valid_bytes=%3 file_bytes=%4")
                 .arg(contents.entries.size())
                 .arg(contents.superseded)
                 .arg(contents.validBytes)
                 .arg(contents.fileBytes));
    // The damage note goes to standard error and leaves the exit code at 0, so a script has to
    // compare valid_bytes with file_bytes or watch standard error.
    if (contents.isDamaged())
        QTextStream(stderr) << "damaged at offset " << contents.validBytes << ": "
                            << contents.damage << '\n';
    std::fflush(stdout);
    return 0;
}

// Opens the box as the program does (lock, recovery), fills it with addToBox and closes it.
int load(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption volume(QStringLiteral("volume"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption box(QStringLiteral("box"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption bookId(QStringLiteral("book-id"), QString(), QStringLiteral("N"));
    const QCommandLineOption dir(QStringLiteral("dir"), QString(), QStringLiteral("DIR"));
    parser.addOptions({volume, box, bookId, dir});
    const QString usage = QStringLiteral(
        "usage: dusarkalvora-cli box load --volume FILE --box NAME --book-id N [--dir DIR]");
    // parse() takes the first element for the program name and skips it, so a placeholder goes in
    // front; without it the first real option would be lost. Unlike process(), it returns on an
    // error and leaves the exit code to this function.
    if (!parser.parse(QStringList{QStringLiteral("box-load")} + arguments))
        return fail(parser.errorText() + QLatin1Char('\n') + usage), 2;
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(volume) || !parser.isSet(box) ||
        !parser.isSet(bookId))
        return fail(usage), 2;
    // The flag tells a real 0 from a failed conversion, which also yields 0: "12x", an empty value
    // and a number beyond 64 bits all end here with exit code 2.
    bool numeric = false;
    const qint64 id = parser.value(bookId).toLongLong(&numeric);
    if (!numeric)
        return fail(QStringLiteral("--book-id needs an integer")), 2;
    const QString boxName = parser.value(box);
    const QString folder =
        parser.isSet(dir) ? parser.value(dir) : dusar::engine::PlatformFolders::documents();

    QList<HadithModel> hadiths;
    // Taken before the reading, as the reader takes it.
    const QByteArray source = VolumeFileCheck::fingerprint(parser.value(volume));
    try {
        DbHelperDesktop::openVolumeFile(parser.value(volume));
        hadiths = DbHelperDesktop::getHadisList();
    } catch (const std::exception &error) {
        return fail(QStringLiteral("cannot read the volume %1: %2")
                        .arg(parser.value(volume), QString::fromUtf8(error.what())));
    }
    // A set, because entries with the same key share one place in a box: ids 5, 5 and 7 make two
    // entries, and the count is compared with the box length below.
    QSet<qint64> ids;
    // Only the ids a box key can hold are indexed.
    for (const HadithModel &hadith : hadiths)
        if (fitsIntegerKey(hadith.id))
            ids.insert(hadith.id);

    // A folder that does not exist yet is made, as the reader makes its own.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    // The order matters: the store gets its folder before openBox, which is given only a name, and
    // the adapters are registered before a box with existing records is decoded.
    BoxStore &store = BoxStore::instance();
    store.init(folder);
    HiveService::registerAdapters();
    try {
        const std::shared_ptr<Box> opened = dusar::waitFor(store.openBox(boxName));
        // Noted before addToBox, since afterwards the length no longer tells old entries from new
        // ones.
        const bool wasEmpty = opened->isEmpty();
        dusar::waitFor(HiveService().addToBox(boxName, hadiths, id, source));
        // The length and the path are read while the box is still open. It is then closed before
        // the result is judged, so both failure returns below leave it closed.
        const qsizetype held = opened->length();
        const QString path = opened->path();
        dusar::waitFor(opened->close());
        if (!wasEmpty)
            return fail(QStringLiteral("%1 already holds %2 entries; nothing was loaded")
                            .arg(boxName)
                            .arg(held));
        // addToBox hands back no result here, so success is judged by the count: the box must hold
        // exactly one entry for each distinct id that fits a key.
        if (held != ids.size())
            return fail(QStringLiteral("%1 was not filled (see the debug log)").arg(boxName));
        // The number is filled in first; the name and the path then go in together in one pass, so
        // a percent sequence inside the name is not taken for a placeholder.
        writeOut(QStringLiteral("loaded %1 hadiths into %2 (%3)").arg(held).arg(boxName, path));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}

// Constructing the object is the registration: its address goes into the shared list, so it has to
// live as long as the program, as an object at namespace scope does.
const CliCommand boxDump({QStringLiteral("box"), QStringLiteral("dump")}, QStringLiteral("FILE"),
                         dump);
const CliCommand boxLoad({QStringLiteral("box"), QStringLiteral("load")},
                         QStringLiteral("--volume FILE --box NAME --book-id N [--dir DIR]"), load);

} // namespace
