#pragma once

#include <variant>

// Reads the edition's reviews again.
struct GetTaqrizEvent {
    bool operator==(const GetTaqrizEvent &) const = default;
};

using TaqrizEvent = std::variant<GetTaqrizEvent>;
