#pragma once

// The route names: "/splash" and "/home". The table that builds their screens is the
// application root's (app_routes.h): the navigation layer knows no screen.
namespace Routes {
inline constexpr const char *splash = "/splash";
inline constexpr const char *home = "/home";
} // namespace Routes
