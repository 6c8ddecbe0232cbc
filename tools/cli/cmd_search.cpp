// search [--dir DIR] QUERY: the global search over the collections' search index boxes, as the
// search page runs it, printing the ids of the matching hadiths in list order, one line per
// collection in the order of data/models/collections.h:
//   <result key>: <ids>
// The box files are read as they are (read-only, no lock): a box file that is missing reads as an
// empty box, a damaged tail is left out as the reader would cut it off.
#include "cli_command.h"

#include "blocs/search/global_search.h"
#include "data/models/collections.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"
#include "db/hive/type_registry.h"
#include "engine/platform_folders.h"
#include "utils/files/regular_file.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <optional>

namespace {

const QString usage = QStringLiteral("[--dir DIR] QUERY");

int fail(const QString &message, int code = 1) {
    QTextStream(stderr) << "search: " << message << '\n';
    return code;
}

// The box's records in key order, as HiveService::getHiveHadiths lists them (an empty list when
// the box holds anything but hadiths); none when the file cannot be read.
std::optional<QList<HiveHadith>> readBox(const QString &folder, const QString &boxName,
                                         QString *error) {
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
        if (!hadith)
            return QList<HiveHadith>();
        hadiths.append(*hadith);
    }
    return hadiths;
}

int runSearch(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("The box folder."),
                                 QStringLiteral("DIR"));
    parser.addOption(dir);
    parser.addPositionalArgument(QStringLiteral("QUERY"), QStringLiteral("The query."));
    // A query may itself begin with "-".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(QStringList{QStringLiteral("search")} + arguments) ||
        parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("usage: dusarkalvora-cli search ") + usage, 2);
    const QString folder =
        parser.isSet(dir) ? parser.value(dir) : dusar::engine::PlatformFolders::documents();

    std::array<QList<HiveHadith>, GlobalSearch::kCollections> lists;
    for (int c = 0; c < GlobalSearch::kCollections; ++c) {
        QString error;
        std::optional<QList<HiveHadith>> list =
            readBox(folder, kCollectionTable[size_t(c)].boxName(), &error);
        if (!list)
            return fail(error);
        lists[size_t(c)] = std::move(*list);
    }

    GlobalSearch search(lists[0], lists[1], lists[2]);
    search.updateResults(parser.positionalArguments().first());
    QTextStream out(stdout);
    for (int c = 0; c < GlobalSearch::kCollections; ++c) {
        QString line = GlobalSearch::key(c) + u':';
        for (const HiveHadith &hadith : search.searchResults(c))
            line += u' ' + QString::number(hadith.id);
        out << line << '\n';
    }
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}

const CliCommand searchCommand({QStringLiteral("search")}, usage, runSearch);

} // namespace
