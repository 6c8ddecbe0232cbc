#pragma once

#include <variant>

// Reads the open volume's introduction again.
struct GetBookMuqaddimaEvent {
    bool operator==(const GetBookMuqaddimaEvent &) const = default;
};

using BookMuqaddimaEvent = std::variant<GetBookMuqaddimaEvent>;
