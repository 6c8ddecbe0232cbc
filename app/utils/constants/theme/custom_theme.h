#pragma once

#include "utils/constants/theme/themes.h"

#include <QObject>

#include <QCoro/QCoroTask>

enum class ThemeMode { light, dark };

// The theme manager: the mode the application frame uses, and listeners told of each change.
class CustomTheme : public QObject {
    Q_OBJECT
public:
    static CustomTheme &instance();
    // The setting that holds the mode: 1 dark, 0 light.
    static constexpr const char *kThemeKey = "theme";

    ThemeMode currentTheme() const { return _currentTheme; }
    // The theme of the current mode.
    const AppTheme &theme() const;
    bool isDark() const { return _currentTheme == ThemeMode::dark; }

    // Stores "theme" (1 dark, 0 light), then switches and notifies. Writes also when the mode
    // does not change.
    QCoro::Task<> toggleTheme(ThemeMode mode);

Q_SIGNALS:
    void changed();

private:
    CustomTheme() = default;
    ThemeMode _currentTheme = ThemeMode::light;
};

// The one theme manager.
inline CustomTheme &myTheme() {
    return CustomTheme::instance();
}
