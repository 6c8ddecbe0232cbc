/*
 * Answers a request for the open volume's introduction with a loading state, then the sections or
 * an error text; the read is a plain call that runs to its end without suspending.
 */
#include "blocs/book_muqaddima/book_muqaddima_bloc.h"

#include "core/logging.h"
#include "db/db_helper_desktop.h"

#include <exception>

BookMuqaddimaBloc::BookMuqaddimaBloc(QObject *parent)
    : Bloc<BookMuqaddimaEvent, BookMuqaddimaState>(BookMuqaddimaInitial{}, parent) {}

QCoro::Task<> BookMuqaddimaBloc::onEvent(BookMuqaddimaEvent) {
    emitState(LoadingBookMuqaddimaState{});
    QString failure;
    try {
        // The read runs before emitState is entered, so when it throws no loaded state goes out.
        emitState(LoadedBookMuqaddimaState{DbHelperDesktop::getBookMuqaddima()});
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    qCDebug(dusarLog).noquote() << failure;
    emitState(ErrorBookMuqaddimaState{failure});
}
