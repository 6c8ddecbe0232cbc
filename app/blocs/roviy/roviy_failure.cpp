/*
 * Recovers the text of a captured exception by rethrowing it and writes it as one debug line.
 */
#include "blocs/roviy/roviy_failure.h"

#include "core/logging.h"

#include <QString>

void logRoviyFailure(std::exception_ptr failure) {
    QString text;
    try {
        // failure must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    qCDebug(dusarLog).noquote() << "Database error: " + text;
}
