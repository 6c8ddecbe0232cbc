#pragma once

#include <variant>

// Loads the list of narrators.
struct GetAllRoviysEvent {
    bool operator==(const GetAllRoviysEvent &) const = default;
};

using RoviyEvent = std::variant<GetAllRoviysEvent>;
