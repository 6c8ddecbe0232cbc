#pragma once

#include <variant>

// Reads the edition's introduction again.
struct GetMuqaddimaEvent {
    bool operator==(const GetMuqaddimaEvent &) const = default;
};

using MuqaddimaEvent = std::variant<GetMuqaddimaEvent>;
