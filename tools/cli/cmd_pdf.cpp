// pdf [--dir DIR] [--script latin|cyrillic] --out FILE VOLUME_ID BAAB_ID: writes the hadiths of
// one baab of volume VOLUME_ID (the file VOLUME_ID.db in DIR, by default the reader's documents
// folder) as the hadith view's "PDF" does, in the script (Latin by default).
#include "cli_command.h"

#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"
#include "ui/export/hadith_pdf.h"
#include "ui/widgets/app_fonts.h"

#include <QFileInfo>
#include <QTextStream>

#include <exception>

namespace {

const QString usage =
    QStringLiteral("[--dir DIR] [--script latin|cyrillic] --out FILE VOLUME_ID BAAB_ID");

int fail(const QString &message) {
    QTextStream(stderr) << "pdf: " << message << '\n';
    return 1;
}

int usageError() {
    QTextStream(stderr) << "usage: dusarkalvora-cli pdf " << usage << '\n';
    return 2;
}

int runPdf(const QStringList &arguments) {
    bool latin = true;
    QString dir = dusar::engine::PlatformFolders::documents();
    QString out;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--script") || argument == QLatin1String("--dir") ||
            argument == QLatin1String("--out")) {
            if (i + 1 >= arguments.size())
                return usageError();
            const QString value = arguments[++i];
            if (argument == QLatin1String("--dir")) {
                dir = value;
            } else if (argument == QLatin1String("--out")) {
                out = value;
            } else if (value == QLatin1String("latin") || value == QLatin1String("cyrillic")) {
                latin = value == QLatin1String("latin");
            } else {
                return usageError();
            }
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 2 || out.isEmpty())
        return usageError();
    bool idOk = false;
    const std::int64_t volumeId = positional[0].toLongLong(&idOk);
    bool baabOk = false;
    const std::int64_t baabId = positional[1].toLongLong(&baabOk);
    if (!idOk || volumeId <= 0 || !baabOk)
        return usageError();

    const QString path = dir + QLatin1Char('/') + QString::number(volumeId) + QStringLiteral(".db");
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no volume ") + QString::number(volumeId) +
                    QStringLiteral(" in ") + dir);
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
    try {
        DbHelperDesktop::openVolumeFile(path);
        kitaabs = DbHelperDesktop::getkitab();
        baabs = DbHelperDesktop::getSections();
        hadiths = DbHelperDesktop::getHadisList();
    } catch (const std::exception &error) {
        return fail(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                    QString::fromUtf8(error.what()));
    }
    const KalvoraBaabModel *baab = nullptr;
    for (const KalvoraBaabModel &candidate : baabs)
        if (candidate.id == baabId)
            baab = &candidate;
    const KitaabModel *kitaab = nullptr;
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

    if (fonts::registerAssetFonts() == 0)
        return fail(QStringLiteral("no fonts in the assets folder"));
    const QString message =
        HadithPdf::write(HadithPdf::baabDocument(volumeId, *kitaab, *baab, shown, latin), out);
    if (!message.isEmpty())
        return fail(message);
    return 0;
}

const CliCommand pdfCommand({QStringLiteral("pdf")}, usage, runPdf);

} // namespace
