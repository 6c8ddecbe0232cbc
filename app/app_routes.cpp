#include "utils/navigation/routes.h"

#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash/splash_screen.h"

QHash<QString, Navigator::RouteFactory> Routes::routes() {
    return {
        {QString::fromLatin1(splash), [] { return static_cast<QWidget *>(new SplashScreen); }},
        {QString::fromLatin1(home), [] { return static_cast<QWidget *>(new HomeScreen); }},
    };
}
