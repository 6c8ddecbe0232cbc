#pragma once

#include <QFont>

// The one place fonts are made. Sizes are pixels already scaled (du::sp(...)); weights are the
// CSS numbers the designs use (400 regular, 500 medium, 600 semi-bold).
namespace fonts {

inline constexpr int regular = 400;
inline constexpr int medium = 500;
inline constexpr int semiBold = 600;

// The interface face, "Poppins".
QFont interfaceFont(double pixelSize, int weight = regular);
// The Arabic face, registered as "MeQuran".
QFont arabicFont(double pixelSize, int weight = regular);
// Any registered family, for the rare text that names its own.
QFont pixelFont(const QString &family, double pixelSize, int weight = regular);

} // namespace fonts
