#include "utils/constants/theme/themes.h"

#include "utils/scale/screen_util.h"

QFont TextStyle::font() const {
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

TextStyle TextStyle::withColor(const QColor &c) const {
    TextStyle copy = *this;
    copy.color = c;
    return copy;
}

const AppTextTheme &sharedTextStyles() {
    static const AppTextTheme styles = [] {
        const QString poppins = QStringLiteral("Poppins");
        const QColor dark(0x24, 0x24, 0x24);
        const QColor label(0x6F, 0x79, 0x77);
        const double lineHeight = du::h(1);
        AppTextTheme t;
        t.displayLarge = {poppins, du::sp(90), 600, kAccentOrange, lineHeight};
        t.displaySmall = {poppins, du::sp(26), 600, kAccentOrange, lineHeight};
        t.headlineLarge = {poppins, du::sp(24), 600, dark, std::nullopt};
        t.headlineMedium = {poppins, du::sp(20), 500, dark, std::nullopt};
        t.headlineSmall = {poppins, du::sp(16), 500, dark, std::nullopt};
        t.titleMedium = {poppins, du::sp(16), 500, dark, std::nullopt};
        t.labelMedium = {poppins, du::sp(16), 400, label, std::nullopt};
        return t;
    }();
    return styles;
}

const AppTheme &themeData() {
    static const AppTheme theme = [] {
        AppTheme t;
        t.brightness = Brightness::light;
        t.scaffoldBackground = Qt::white;
        t.primary = QColor(0x62, 0x00, 0xEE);
        t.onPrimary = Qt::white;
        t.secondary = QColor(0x03, 0xDA, 0xC6);
        t.onSecondary = Qt::black;
        t.error = QColor(0xB0, 0x00, 0x20);
        t.onError = Qt::white;
        t.surface = QColor(0xF4, 0xF4, 0xF4);
        t.onSurface = Qt::black;
        t.background = Qt::white;
        t.onBackground = Qt::black;
        t.text = sharedTextStyles();
        return t;
    }();
    return theme;
}

const AppTheme &darkTheme() {
    static const AppTheme theme = [] {
        AppTheme t;
        t.brightness = Brightness::dark;
        t.scaffoldBackground = QColor(0x24, 0x24, 0x24);
        t.primary = QColor(0xBB, 0x86, 0xFC);
        t.onPrimary = Qt::black;
        t.secondary = QColor(0x03, 0xDA, 0xC6);
        t.onSecondary = Qt::black;
        t.error = QColor(0xCF, 0x66, 0x79);
        t.onError = Qt::black;
        t.surface = QColor(0x11, 0x11, 0x11);
        t.onSurface = Qt::white;
        t.background = QColor(0x12, 0x12, 0x12);
        t.onBackground = Qt::white;
        const AppTextTheme &shared = sharedTextStyles();
        t.text = shared;
        t.text.headlineLarge = shared.headlineLarge.withColor(Qt::white);
        t.text.headlineMedium = shared.headlineMedium.withColor(Qt::white);
        t.text.headlineSmall = shared.headlineSmall.withColor(Qt::white);
        t.text.labelMedium = shared.labelMedium.withColor(Qt::white);
        t.text.titleMedium = shared.titleMedium.withColor(QColor(0xE0, 0xE0, 0xE0));
        return t;
    }();
    return theme;
}
