#pragma once

#include "data/models/muqaddima.h"

#include <QList>
#include <QString>

#include <variant>

struct BookMuqaddimaInitial {
    bool operator==(const BookMuqaddimaInitial &) const = default;
};
struct LoadingBookMuqaddimaState {
    bool operator==(const LoadingBookMuqaddimaState &) const = default;
};
// The sections of the open volume's introduction, in stored order.
struct LoadedBookMuqaddimaState {
    QList<Muqaddima> muqaddima;
    bool operator==(const LoadedBookMuqaddimaState &) const = default;
};
// The text of what the read threw (a missing table, a row that does not fit), unconverted.
struct ErrorBookMuqaddimaState {
    QString message;
    bool operator==(const ErrorBookMuqaddimaState &) const = default;
};

using BookMuqaddimaState = std::variant<BookMuqaddimaInitial, LoadingBookMuqaddimaState,
                                        LoadedBookMuqaddimaState, ErrorBookMuqaddimaState>;
