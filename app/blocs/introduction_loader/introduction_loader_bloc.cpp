/*
 * Turns a caught exception into text, used for both the log and the error state.
 */
#include "blocs/introduction_loader/introduction_loader_bloc.h"

#include "core/logging.h"

QString reportIntroductionLoadFailure(const std::exception_ptr &thrown) {
    QString failure;
    try {
        // Rethrowing recovers the type; thrown must not be null.
        std::rethrow_exception(thrown);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    qCDebug(dusarLog).noquote() << failure;
    return failure;
}
