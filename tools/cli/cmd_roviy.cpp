// roviy [--dir DIR] [ID]: the narrators of the first collection, from the program's narrator
// database (its working copy, made from the shipped asset on first use as the reader makes it).
// Without ID, one narrator a line in the database's order:
//   <id>\t<name>          (an empty name for a narrator without one)
// With ID, the ids of the first collection's hadiths that name that narrator, as the narrators
// page finds them in the search index box of DIR (default the documents folder), on one line
// separated by single spaces; nothing at all when there are none (also when the collection is not
// indexed). An unknown id ends with exit code 1 and a message on stderr.
#include "box_reading.h"
#include "cli_command.h"

#include "blocs/roviy/hadith_roviy_bloc.h"
#include "core/wait_for.h"
#include "data/models/collections.h"
#include "db/database_service.h"
#include "engine/platform_folders.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <algorithm>
#include <exception>

namespace {

const QString usage = QStringLiteral("[--dir DIR] [ID]");

int fail(const QString &message, int code = 1) {
    QTextStream(stderr) << "roviy: " << message << '\n';
    return code;
}

int runRoviy(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("The box folder."),
                                 QStringLiteral("DIR"));
    parser.addOption(dir);
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("A narrator's id."));
    if (!parser.parse(QStringList{QStringLiteral("roviy")} + arguments) ||
        parser.positionalArguments().size() > 1)
        return fail(QStringLiteral("usage: dusarkalvora-cli roviy ") + usage, 2);
    std::optional<qint64> wanted;
    if (!parser.positionalArguments().isEmpty()) {
        bool ok = false;
        wanted = parser.positionalArguments().first().toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("usage: dusarkalvora-cli roviy ") + usage, 2);
    }

    QList<Roviy> roviys;
    try {
        roviys = dusar::waitFor(DatabaseService().getAllRoviys());
    } catch (const std::exception &error) {
        return fail(QStringLiteral("cannot read the narrators: ") +
                    QString::fromUtf8(error.what()));
    }
    QTextStream out(stdout);
    if (!wanted) {
        for (const Roviy &roviy : roviys)
            out << roviy.id << '\t' << roviy.name.value_or(QString()) << '\n';
        out.flush();
        return out.status() == QTextStream::Ok ? 0 : 1;
    }

    const auto roviy =
        std::find_if(roviys.begin(), roviys.end(), [&](const Roviy &r) { return r.id == *wanted; });
    if (roviy == roviys.end())
        return fail(QStringLiteral("no narrator with the id %1").arg(*wanted));
    const QString folder =
        parser.isSet(dir) ? parser.value(dir) : dusar::engine::PlatformFolders::documents();
    QString error;
    const std::optional<QList<HiveHadith>> collection =
        readHadithBox(folder, kCollectionTable[0].boxName(), &error);
    if (!collection)
        return fail(error);
    QStringList ids;
    for (const HiveHadith &hadith :
         HadithRoviyBloc::hadithsNaming(*collection, roviy->name.value_or(QString())))
        ids.append(QString::number(hadith.id));
    if (!ids.isEmpty())
        out << ids.join(u' ') << '\n';
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}

const CliCommand roviyCommand({QStringLiteral("roviy")}, usage, runRoviy);

} // namespace
