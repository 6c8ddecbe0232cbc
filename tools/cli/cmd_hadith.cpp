// hadith [--script latin|cyrillic] [--dir DIR] ID NUMBER: prints the hadith with that number of
// volume ID (the file ID.db in DIR, by default the reader's documents folder) exactly as the
// reader's copy gives it: the Arabic text, the Uzbek text in the script, the reference.
#include "cli_command.h"
#include "volume_reading.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "engine/platform_folders.h"

#include <QTextStream>

namespace {

// Has to stay above hadithCommand, which copies it: objects of one file are initialised in the
// order of their definitions.
const QString usage = QStringLiteral("[--script latin|cyrillic] [--dir DIR] ID NUMBER");

int fail(const QString &message) {
    QTextStream(stderr) << "hadith: " << message << '\n';
    return 1;
}

// Exit code 2 means the command line was malformed; fail gives 1 for a request that was understood
// but could not be met.
int usageError() {
    QTextStream(stderr) << "usage: dusarkalvora-cli hadith " << usage << '\n';
    return 2;
}

int runHadith(const QStringList &arguments) {
    const std::optional<cli::Arguments> split =
        cli::split(arguments, {QStringLiteral("--script"), QStringLiteral("--dir")});
    if (!split)
        return usageError();
    // Two answers in one: an empty optional means the script option was not accepted, otherwise
    // the bool chooses Latin or Cyrillic. Test the optional itself, as *latin is false for a valid
    // Cyrillic request.
    const std::optional<bool> latin = cli::latinScript(*split);
    const QStringList &positional = split->positional;
    if (!latin || positional.size() != 2)
        return usageError();
    const QString dir =
        split->options.value(QStringLiteral("--dir"), dusar::engine::PlatformFolders::documents());
    bool idOk = false;
    const std::int64_t id = positional[0].toLongLong(&idOk);
    if (!idOk || id <= 0)
        return usageError();
    const std::optional<std::int64_t> number = HadithNumber::parse(positional[1]);
    if (!number)
        return fail(QStringLiteral("not a hadith number: ") + positional[1]);

    QString error;
    const std::optional<cli::Volume> volume = cli::readVolume(dir, id, &error);
    if (!volume)
        return fail(error);
    const QList<KitaabModel> &kitaabs = volume->kitaabs;
    const QList<KalvoraBaabModel> &baabs = volume->baabs;
    const QList<HadithModel> &hadiths = volume->hadiths;
    // The number is the one printed with the hadith, not its database id; indexOf gives a position
    // in the list, negative when there is none.
    const int index = HadithNumber::indexOf(hadiths, *number);
    if (index < 0)
        return fail(QStringLiteral("no hadith numbered ") + QString::number(*number) +
                    QStringLiteral(" in volume ") + QString::number(id));

    HadithCopyText::Source source;
    source.hadith = hadiths.at(index);
    source.volumeId = id;
    bool kitaabFound = false;
    // A hadith with a baab reaches its kitaab through it: idBaab 12 finds the baab with id 12, and
    // if that has idKitaab 3, the kitaab with id 3. An unknown baab leaves source.baab empty, so
    // no kitaab matches either.
    if (source.hadith.idBaab != 0) {
        for (const KalvoraBaabModel &baab : baabs)
            if (baab.id == source.hadith.idBaab)
                source.baab = baab;
        for (const KitaabModel &kitaab : kitaabs)
            if (source.baab && kitaab.id == source.baab->idKitaab) {
                source.kitaab = kitaab;
                kitaabFound = true;
            }
    } else {
        // With idBaab 0 the hadith names its kitaab directly, and here idKitaab is compared with
        // kitaabNumber, not with the id. The first match is kept.
        for (const KitaabModel &kitaab : kitaabs)
            if (!kitaabFound && source.hadith.idKitaab == kitaab.kitaabNumber) {
                source.kitaab = kitaab;
                kitaabFound = true;
            }
    }
    if (!kitaabFound)
        return fail(QStringLiteral("hadith ") + QString::number(*number) +
                    QStringLiteral(" belongs to no baab of volume ") + QString::number(id));

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << HadithCopyText::build(source, *latin) << '\n';
    // Flushed before the status is read, so a failed write, such as to a full disk, shows in the
    // exit code.
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}

const CliCommand hadithCommand({QStringLiteral("hadith")}, usage, runHadith);

} // namespace
