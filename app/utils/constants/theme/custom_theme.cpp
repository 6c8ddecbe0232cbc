/*
 * Holds the current theme mode and hands out the matching theme.
 */
#include "utils/constants/theme/custom_theme.h"

#include "utils/settings/shared_pref.h"

CustomTheme &CustomTheme::instance() {
    static CustomTheme theme;
    return theme;
}

const AppTheme &CustomTheme::theme() const {
    return _currentTheme == ThemeMode::dark ? darkTheme() : themeData();
}

QCoro::Task<> CustomTheme::toggleTheme(ThemeMode mode) {
    // The save is awaited first, so the mode changes and listeners run only after it finishes.
    co_await SharedPref::save(QString::fromLatin1(kThemeKey), mode == ThemeMode::dark ? 1 : 0);
    _currentTheme = mode;
    Q_EMIT changed();
}
