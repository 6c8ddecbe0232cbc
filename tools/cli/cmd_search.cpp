// search [--dir DIR] QUERY: the global search over the collections' search index boxes, as the
// search page runs it, printing the ids of the matching hadiths in list order, one line per
// collection in the order of data/models/collections.h:
//   <result key>: <ids>
// The box files are read as they are (read-only, no lock): a box file that is missing reads as an
// empty box, a damaged tail is left out as the reader would cut it off.
#include "box_reading.h"
#include "cli_command.h"

#include "blocs/search/global_search.h"
#include "data/models/collections.h"
#include "db/hive/hive_hadith.h"
#include "engine/platform_folders.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <optional>

namespace {

const QString usage = QStringLiteral("[--dir DIR] QUERY");

int fail(const QString &message, int code = 1) {
    QTextStream(stderr) << "search: " << message << '\n';
    return code;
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
            readHadithBox(folder, kCollectionTable[size_t(c)].boxName(), &error);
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
