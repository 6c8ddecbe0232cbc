/*
 * Maps each route name to a factory that makes a new screen per call; the casts give both lambdas
 * one return type.
 */
#include "app_routes.h"

#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash/splash_screen.h"
#include "utils/navigation/routes.h"

QHash<QString, Navigator::RouteFactory> appRoutes() {
    return {
        {QString::fromLatin1(Routes::splash),
         [] { return static_cast<QWidget *>(new SplashScreen); }},
        {QString::fromLatin1(Routes::home), [] { return static_cast<QWidget *>(new HomeScreen); }},
    };
}
