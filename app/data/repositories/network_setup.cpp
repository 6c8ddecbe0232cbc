/*
 * Registers two callbacks and runs neither itself: the token is read from the settings at each
 * call of the reader, so no copy is kept here.
 */
#include "data/repositories/network_setup.h"

#include "utils/app_localization.h"
#include "utils/network/dio_options.h"
#include "utils/network/server_failure.h"
#include "utils/settings/shared_pref.h"

void NetworkSetup::install() {
    DioOptions::setTokenReader([]() -> QCoro::Task<QString> {
        co_return co_await SharedPref::readText(QString::fromLatin1(SharedPref::kTokenKey));
    });
    ServerFailure::setTranslator([](const QString &key) { return trKey(key); });
}
