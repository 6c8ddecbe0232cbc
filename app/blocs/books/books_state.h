#pragma once

#include "data/models/book_payload.h"

#include <QList>
#include <QString>

#include <variant>

struct BooksInitial {
    bool operator==(const BooksInitial &) const = default;
};
// A catalogue read is under way.
struct BooksLoadingState {
    bool operator==(const BooksLoadingState &) const = default;
};
// The catalogue to show; fromCache when it was read from the catalogue cache.
struct BooksSuccessState {
    QList<BookPayload> books;
    bool fromCache = false;
    bool operator==(const BooksSuccessState &) const = default;
};
// No catalogue can be shown: "Error" or the failure's text.
struct BooksErrorState {
    QString message;
    bool operator==(const BooksErrorState &) const = default;
};

using BooksState =
    std::variant<BooksInitial, BooksLoadingState, BooksSuccessState, BooksErrorState>;
