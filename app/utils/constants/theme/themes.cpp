/*
 * Builds the text styles and the light and dark themes, with sizes scaled to the window. Each is
 * cached at first use, but a value made before the window has a size is rebuilt on the next call.
 * The themes copy the shared styles, so all three follow the same rule and settle once the size is
 * known.
 */
#include "utils/constants/theme/themes.h"

#include "utils/scale/screen_util.h"

QFont TextStyle::font() const {
    QFont f(family);
    // Qt requires a pixel size above zero; a scaled size of 0.4 would round to 0 and is raised to
    // 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

TextStyle TextStyle::withColor(const QColor &c) const {
    TextStyle copy = *this;
    copy.color = c;
    return copy;
}

namespace {

// A value computed at its first use with the window's size. Asked before the window has a size,
// it is computed from the design size for that one use and computed again at the next.
template <typename T, typename Make> const T &fixedAtFirstUse(Make make) {
    // There is one cache for each pair of T and Make. Each lambda has its own type, so the light
    // and dark themes do not share a slot although both are AppTheme.
    static T value;
    static bool fixed = false;
    if (!fixed) {
        // Assigned in place: references handed out earlier stay valid and see the new value.
        value = make();
        // Once true, the value is final, and later window size changes do not rescale it.
        fixed = ScreenUtil::instance().hasWindowSize();
    }
    return value;
}

} // namespace

const AppTextTheme &sharedTextStyles() {
    return fixedAtFirstUse<AppTextTheme>([] {
        const QString poppins = QStringLiteral("Poppins");
        const QColor dark(0x24, 0x24, 0x24);
        const QColor label(0x6F, 0x79, 0x77);
        // Used only by the two display styles; the others pass nullopt and keep the font's own
        // line height.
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
    });
}

const AppTheme &themeData() {
    return fixedAtFirstUse<AppTheme>([] {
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
        // If the styles were computed without a window size, this theme is not fixed either, and
        // the next call copies fresh ones.
        t.text = sharedTextStyles();
        return t;
    });
}

const AppTheme &darkTheme() {
    return fixedAtFirstUse<AppTheme>([] {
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
        // Only the colour is replaced, so sizes and weights match the light theme. The display
        // styles are left out because their orange accent serves both themes.
        t.text.headlineLarge = shared.headlineLarge.withColor(Qt::white);
        t.text.headlineMedium = shared.headlineMedium.withColor(Qt::white);
        t.text.headlineSmall = shared.headlineSmall.withColor(Qt::white);
        t.text.labelMedium = shared.labelMedium.withColor(Qt::white);
        t.text.titleMedium = shared.titleMedium.withColor(QColor(0xE0, 0xE0, 0xE0));
        return t;
    });
}
