/*
 * Turns a caught exception into text for an error state, and fetches the account service from the
 * locator.
 */
#include "ui/screens/auth/account_bloc.h"

#include "data/di/locator.h"
#include "utils/network/message_exception.h"

QString accountFailureText(std::exception_ptr error) {
    try {
        // Rethrowing is the way to get the type back; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const MessageException &message) {
        return message.text();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

std::shared_ptr<AuthRepository> accountRepository() {
    return di().get<AuthRepository>();
}
