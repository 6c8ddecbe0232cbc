/*
 * The input of SubBooksBloc: a variant with a single, empty event.
 */
#pragma once

#include <variant>

struct GetSubBooksEvent {
    bool operator==(const GetSubBooksEvent &) const = default;
};

using SubBooksEvent = std::variant<GetSubBooksEvent>;
