#include "ui/widgets/app_fonts.h"

#include <QtMath>

namespace fonts {

QFont pixelFont(const QString &family, double pixelSize, int weight) {
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont interfaceFont(double pixelSize, int weight) {
    return pixelFont(QStringLiteral("Poppins"), pixelSize, weight);
}

QFont arabicFont(double pixelSize, int weight) {
    return pixelFont(QStringLiteral("MeQuran"), pixelSize, weight);
}

} // namespace fonts
