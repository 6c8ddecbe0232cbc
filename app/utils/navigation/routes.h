#pragma once

#include "utils/navigation/navigator.h"

// The route table: "/splash" and "/home".
namespace Routes {
inline constexpr const char *splash = "/splash";
inline constexpr const char *home = "/home";
QHash<QString, Navigator::RouteFactory> routes();
} // namespace Routes
