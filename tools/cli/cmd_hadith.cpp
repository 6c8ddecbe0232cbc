// hadith [--script latin|cyrillic] [--dir DIR] ID NUMBER: prints the hadith with that number of
// volume ID (the file ID.db in DIR, by default the reader's documents folder) exactly as the
// reader's copy gives it: the Arabic text, the Uzbek text in the script, the reference.
#include "cli_command.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"

#include <QFileInfo>
#include <QTextStream>

#include <exception>

namespace {

// Must stand above hadithCommand: objects at namespace scope in one file are built from top to
// bottom, and the command is constructed from this string.
const QString usage = QStringLiteral("[--script latin|cyrillic] [--dir DIR] ID NUMBER");

int fail(const QString &message) {
    QTextStream(stderr) << "hadith: " << message << '\n';
    return 1;
}

int usageError() {
    QTextStream(stderr) << "usage: dusarkalvora-cli hadith " << usage << '\n';
    return 2;
}

// Exits with 2 when the arguments are malformed, with 1 when they are well formed but the volume
// or hadith cannot be found, read or written out, and with 0 once the text is printed.
int runHadith(const QStringList &arguments) {
    bool latin = true;
    QString dir = dusar::engine::PlatformFolders::documents();
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Options may stand before, between or after ID and NUMBER. The next argument is taken as
        // the value even if it begins with "--", and a repeated option overrides the earlier one.
        if (argument == QLatin1String("--script") || argument == QLatin1String("--dir")) {
            if (i + 1 >= arguments.size())
                return usageError();
            const QString value = arguments[++i];
            if (argument == QLatin1String("--dir")) {
                dir = value;
            } else if (value == QLatin1String("latin") || value == QLatin1String("cyrillic")) {
                latin = value == QLatin1String("latin");
            } else {
                return usageError();
            }
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 2)
        return usageError();
    bool idOk = false;
    // idOk turns false for text that is not a number and for one too large for 64 bits. The file
    // name is built from the parsed number, so "007" looks for 7.db.
    const std::int64_t id = positional[0].toLongLong(&idOk);
    if (!idOk || id <= 0)
        return usageError();
    const std::optional<std::int64_t> number = HadithNumber::parse(positional[1]);
    if (!number)
        return fail(QStringLiteral("not a hadith number: ") + positional[1]);

    const QString path = dir + QLatin1Char('/') + QString::number(id) + QStringLiteral(".db");
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no volume ") + QString::number(id) + QStringLiteral(" in ") +
                    dir);
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
    try {
        // The getters take no path, so the volume has to be opened before they are called.
        DbHelperDesktop::openVolumeFile(path);
        kitaabs = DbHelperDesktop::getkitab();
        baabs = DbHelperDesktop::getSections();
        hadiths = DbHelperDesktop::getHadisList();
    } catch (const std::exception &error) {
        return fail(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                    QString::fromUtf8(error.what()));
    }
    const int index = HadithNumber::indexOf(hadiths, *number);
    if (index < 0)
        return fail(QStringLiteral("no hadith numbered ") + QString::number(*number) +
                    QStringLiteral(" in volume ") + QString::number(id));

    HadithCopyText::Source source;
    source.hadith = hadiths.at(index);
    source.volumeId = id;
    bool kitaabFound = false;
    // A hadith reaches its kitaab in one of two ways. With a baab, the baab's idKitaab is matched
    // against the kitaab's id. With idBaab 0, the hadith's own idKitaab is matched against
    // kitaabNumber instead: idKitaab 3 means the kitaab numbered 3, whatever its id.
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
        for (const KitaabModel &kitaab : kitaabs)
            if (!kitaabFound && source.hadith.idKitaab == kitaab.kitaabNumber) {
                source.kitaab = kitaab;
                kitaabFound = true;
            }
    }
    // Also reached when idBaab is set but no baab has that id: source.baab then stays unset and no
    // kitaab can match.
    if (!kitaabFound)
        return fail(QStringLiteral("hadith ") + QString::number(*number) +
                    QStringLiteral(" belongs to no baab of volume ") + QString::number(id));

    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << HadithCopyText::build(source, latin) << '\n';
    // Flushed before the status is read, so that a failed write shows in the exit code.
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}

const CliCommand hadithCommand({QStringLiteral("hadith")}, usage, runHadith);

} // namespace
