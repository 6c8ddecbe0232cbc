#include "data/di/locator.h"

#include "data/repositories/auth_repository.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/singleton.h"

Locator &di() {
    static Locator locator;
    return locator;
}

QCoro::Task<> locatorSetUp() {
    // The HTTP layer reads the token and the message texts through the settings and the
    // localisation layer; connect them before any repository can make a request.
    NetworkSetup::install();
    di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
    di().registerSingleton<MainRepository>(std::make_shared<MainRepository>(Singleton::instance()));
    co_return;
}
