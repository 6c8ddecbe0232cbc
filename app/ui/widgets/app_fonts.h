#pragma once

#include <QFont>

// The one place fonts are made. Sizes are pixels already scaled (du::sp(...)); weights are the
// CSS numbers the designs use (400 regular, 500 medium, 600 semi-bold).
namespace fonts {

inline constexpr int regular = 400;
inline constexpr int medium = 500;
inline constexpr int semiBold = 600;

// The interface face: "Poppins", with "Montserrat" drawing the characters Poppins lacks (Cyrillic).
inline constexpr const char *interfaceFamily = "Poppins";
inline constexpr const char *cyrillicFamily = "Montserrat";
// The Arabic face's name for the screens.
inline constexpr const char *arabicFamily = "MeQuran";

// Registers the font files of the assets (assets/fonts/*.ttf) for this process and sets up the
// names the screens use: "MeQuran" stands for the Arabic face whatever its own family name, and
// "Montserrat" substitutes for "Poppins" where Poppins has no glyph. Gives the number of files
// registered. Safe to call again: a file already registered is not added twice.
int registerAssetFonts();

// The interface face, "Poppins".
QFont interfaceFont(double pixelSize, int weight = regular);
// The Arabic face, registered as "MeQuran".
QFont arabicFont(double pixelSize, int weight = regular);
// Any registered family, for the rare text that names its own.
QFont pixelFont(const QString &family, double pixelSize, int weight = regular);

} // namespace fonts
