#pragma once

#include "data/models/roviy.h"

#include <QList>

#include <variant>

struct RoviyInitial {
    bool operator==(const RoviyInitial &) const = default;
};
struct RoviyLoading {
    bool operator==(const RoviyLoading &) const = default;
};
// Every narrator, in the order the database returned them.
struct RoviyLoaded {
    QList<Roviy> roviys;
    bool operator==(const RoviyLoaded &) const = default;
};
// The load failed; what failed is written to the diagnostic log only.
struct RoviyError {
    bool operator==(const RoviyError &) const = default;
};

using RoviyState = std::variant<RoviyInitial, RoviyLoading, RoviyLoaded, RoviyError>;
