/*
 * The one request ChaptersBloc takes; it carries no data.
 */
#pragma once

#include <variant>

struct GetChaptersEvent {
    bool operator==(const GetChaptersEvent &) const = default;
};

using ChaptersEvent = std::variant<GetChaptersEvent>;
