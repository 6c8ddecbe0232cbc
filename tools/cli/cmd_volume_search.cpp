// volume search FILE QUERY: loads a volume as the books-and-chapters screen does, applies the
// in-volume search to QUERY and prints the ids of what stays shown, in shown order:
//   kitaabs: <ids>
//   baabs: <ids>
//   hadiths: <ids>
#include "cli_command.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "db/db_helper_desktop.h"

#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

const QString usage = QStringLiteral("FILE QUERY");

// Works for any record whose id QString::number() accepts. Ids 4 and 9 under "baabs" give "baabs:
// 4 9"; an empty list gives the label and colon alone, so the output has three lines even when
// nothing matches.
template <typename Record> QString idLine(const char *label, const QList<Record> &records) {
    QString line = QString::fromLatin1(label) + u':';
    for (const Record &record : records)
        line += u' ' + QString::number(record.id);
    return line;
}

int runVolumeSearch(const QStringList &arguments) {
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: dusarkalvora-cli volume search " << usage << '\n';
        return 2;
    }
    const QString &path = arguments[0];
    // Tested first so that a mistyped path gets its own message instead of a database error.
    if (!QFile::exists(path)) {
        QTextStream(stderr) << "volume search: no such file: " << path << '\n';
        return 1;
    }
    VolumeReadingState state;
    try {
        // Has to come before the three getters, which take no path and read from the opened
        // volume.
        DbHelperDesktop::openVolumeFile(path);
        QList<KitaabModel> kitaabs = DbHelperDesktop::getkitab();
        QList<KalvoraBaabModel> baabs = DbHelperDesktop::getSections();
        QList<HadithModel> hadiths = DbHelperDesktop::getHadisList();
        // The lists are moved, so from here on the records are read back through the state.
        state.setVolume(std::move(kitaabs), std::move(baabs), std::move(hadiths));
    } catch (const std::exception &error) {
        QTextStream(stderr) << "volume search: cannot read " << path << ": "
                            << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    // Needs the volume set first; the shown lists printed below are what this leaves.
    state.applyFilter(arguments[1]);

    QTextStream out(stdout);
    out << idLine("kitaabs", state.shownKitaabs()) << '\n'
        << idLine("baabs", state.shownBaabs()) << '\n'
        << idLine("hadiths", state.shownHadiths()) << '\n';
    // Without the flush, a write error could still be hidden in the buffer when the status is
    // read.
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}

const CliCommand volumeSearchCommand({QStringLiteral("volume"), QStringLiteral("search")}, usage,
                                     runVolumeSearch);

} // namespace
