#include "ui/widgets/app_fonts.h"

#include "core/logging.h"
#include "engine/asset_loader.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>
#include <QtMath>

namespace fonts {

int registerAssetFonts() {
    static QSet<QString> registered;
    const QDir folder(dusar::engine::AssetLoader::path(QStringLiteral("assets/fonts")));
    int count = 0;
    const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString path = folder.filePath(file);
        if (registered.contains(path)) {
            ++count;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qCWarning(dusarLog).noquote() << "font not loaded:" << path;
            continue;
        }
        registered.insert(path);
        ++count;
        // The Arabic face is known to the screens as "MeQuran", whatever its own name.
        if (file == QLatin1String("MeQuran.ttf"))
            for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                QFont::insertSubstitution(QLatin1String(arabicFamily), family);
    }
    // Poppins has no Cyrillic: Qt tries a family's substitutes for the characters the family
    // lacks before the system's fallbacks, so Cyrillic texts take Montserrat at the same weight
    // instead of whatever sans the system has. (Qt keeps a substitute once however often it is
    // inserted.)
    QFont::insertSubstitution(QLatin1String(interfaceFamily), QLatin1String(cyrillicFamily));
    return count;
}

QFont pixelFont(const QString &family, double pixelSize, int weight) {
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont interfaceFont(double pixelSize, int weight) {
    return pixelFont(QLatin1String(interfaceFamily), pixelSize, weight);
}

QFont arabicFont(double pixelSize, int weight) {
    return pixelFont(QLatin1String(arabicFamily), pixelSize, weight);
}

} // namespace fonts
