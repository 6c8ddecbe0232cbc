#include "data/di/locator.h"

Locator &di() {
    static Locator locator;
    return locator;
}

QCoro::Task<> locatorSetUp() {
    // The repositories register here as they are added.
    co_return;
}
