// pdf [--dir DIR] [--script latin|cyrillic] --out FILE VOLUME_ID BAAB_ID: writes the hadiths of
// one baab of volume VOLUME_ID (the file VOLUME_ID.db in DIR, by default the reader's documents
// folder) as the hadith view's "PDF" does, in the script (Latin by default).
#include "cli_command.h"
#include "volume_reading.h"

#include "engine/platform_folders.h"
#include "ui/export/hadith_pdf.h"
#include "ui/widgets/app_fonts.h"

#include <QTextStream>

namespace {

// Must stay above pdfCommand: objects in one file are initialised in order of declaration, and the
// command is given this text at start-up.
const QString usage =
    QStringLiteral("[--dir DIR] [--script latin|cyrillic] --out FILE VOLUME_ID BAAB_ID");

// Exit code 1 means a well-formed command that could not be carried out; usageError returns 2 for
// arguments that make no sense.
int fail(const QString &message) {
    QTextStream(stderr) << "pdf: " << message << '\n';
    return 1;
}

int usageError() {
    QTextStream(stderr) << "usage: dusarkalvora-cli pdf " << usage << '\n';
    return 2;
}

int runPdf(const QStringList &arguments) {
    // An option not listed here counts as positional, so a misspelt one such as "--dri books 5 12"
    // leaves four positionals and ends in the usage message.
    const std::optional<cli::Arguments> split = cli::split(
        arguments, {QStringLiteral("--script"), QStringLiteral("--dir"), QStringLiteral("--out")});
    if (!split)
        return usageError();
    const std::optional<bool> latin = cli::latinScript(*split);
    const QStringList &positional = split->positional;
    // A missing --out reads as an empty string, so one isEmpty() test covers both cases.
    const QString out = split->options.value(QStringLiteral("--out"));
    if (!latin || positional.size() != 2 || out.isEmpty())
        return usageError();
    const QString dir =
        split->options.value(QStringLiteral("--dir"), dusar::engine::PlatformFolders::documents());
    bool idOk = false;
    const std::int64_t volumeId = positional[0].toLongLong(&idOk);
    bool baabOk = false;
    const std::int64_t baabId = positional[1].toLongLong(&baabOk);
    // A volume id names a file and has to be positive; a baab id only has to be a number, since
    // the lookup below decides whether it exists.
    if (!idOk || volumeId <= 0 || !baabOk)
        return usageError();

    QString error;
    const std::optional<cli::Volume> volume = cli::readVolume(dir, volumeId, &error);
    if (!volume)
        return fail(error);
    const QList<KitaabModel> &kitaabs = volume->kitaabs;
    const QList<KalvoraBaabModel> &baabs = volume->baabs;
    const QList<HadithModel> &hadiths = volume->hadiths;
    // Points into volume's own list, so volume has to outlive the writing of the PDF.
    const KalvoraBaabModel *baab = nullptr;
    for (const KalvoraBaabModel &candidate : baabs)
        if (candidate.id == baabId)
            baab = &candidate;
    const KitaabModel *kitaab = nullptr;
    // Without a baab no candidate matches, so kitaab stays null and one test reports both
    // failures.
    for (const KitaabModel &candidate : kitaabs)
        if (baab && candidate.id == baab->idKitaab)
            kitaab = &candidate;
    if (!baab || !kitaab)
        return fail(QStringLiteral("no baab ") + QString::number(baabId) +
                    QStringLiteral(" in volume ") + QString::number(volumeId));
    QList<HadithModel> shown;
    for (const HadithModel &hadith : hadiths)
        if (hadith.idBaab == baab->id)
            shown.append(hadith);

    // The fonts have to be registered before the document's text is laid out.
    if (fonts::registerAssetFonts() == 0)
        return fail(QStringLiteral("no fonts in the assets folder"));
    const QString message =
        HadithPdf::write(HadithPdf::baabDocument(volumeId, *kitaab, *baab, shown, *latin), out);
    if (!message.isEmpty())
        return fail(message);
    return 0;
}

// makeApplication in main.cpp tests for the same word to create a QGuiApplication, so the two must
// change together.
const CliCommand pdfCommand({QStringLiteral("pdf")}, usage, runPdf);

} // namespace
