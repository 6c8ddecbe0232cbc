#pragma once

#include "utils/navigation/navigator.h"

#include <QHash>
#include <QString>

// The route table of the application: Routes::splash and Routes::home with their screens.
QHash<QString, Navigator::RouteFactory> appRoutes();
