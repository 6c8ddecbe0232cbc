#pragma once

#include <variant>

// The states carry nothing, so any two states of the same kind are equal.
struct HadithRoviyInitial {
    bool operator==(const HadithRoviyInitial &) const = default;
};
struct HadithRoviyLoading {
    bool operator==(const HadithRoviyLoading &) const = default;
};
struct HadithRoviyError {
    bool operator==(const HadithRoviyError &) const = default;
};

using HadithRoviyState = std::variant<HadithRoviyInitial, HadithRoviyLoading, HadithRoviyError>;
