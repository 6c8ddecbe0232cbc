#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// A text style in design units, fixed in pixels when the theme is computed.
struct TextStyle {
    QString family;
    double size = 14; // logical pixels
    int weight = 400;
    QColor color;
    std::optional<double> height; // line height factor; none means the font's default

    QFont font() const;
    TextStyle withColor(const QColor &c) const;
    bool operator==(const TextStyle &) const = default;
};

struct AppTextTheme {
    TextStyle displayLarge, displaySmall, headlineLarge, headlineMedium, headlineSmall, titleMedium,
        labelMedium;
};

enum class Brightness { light, dark };

struct AppTheme {
    Brightness brightness = Brightness::light;
    QColor scaffoldBackground;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor background, onBackground;
    AppTextTheme text;
};

// The accent that marks the selected or active item everywhere.
inline const QColor kAccentOrange{0xFF, 0x98, 0x25};

// The shared text styles and the two themes, each computed once at first use with the window
// size of that moment.
const AppTextTheme &sharedTextStyles();
const AppTheme &themeData();
const AppTheme &darkTheme();
