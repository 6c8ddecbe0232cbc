/*
 * The states of SubBooksBloc carry no data, so two of one kind compare equal and Cubit::emitState
 * drops an immediate repeat.
 */
#pragma once

#include <variant>

struct SubBooksInitial {
    bool operator==(const SubBooksInitial &) const = default;
};
struct LoadingSubBooksState {
    bool operator==(const LoadingSubBooksState &) const = default;
};
struct ErrorSubBooksState {
    bool operator==(const ErrorSubBooksState &) const = default;
};

using SubBooksState = std::variant<SubBooksInitial, LoadingSubBooksState, ErrorSubBooksState>;
