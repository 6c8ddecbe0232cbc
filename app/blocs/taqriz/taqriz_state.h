#pragma once

#include "data/models/taqriz_model.h"

#include <QList>
#include <QString>

#include <variant>

struct TaqrizInitial {
    bool operator==(const TaqrizInitial &) const = default;
};
struct LoadingTaqrizState {
    bool operator==(const LoadingTaqrizState &) const = default;
};
// The reviews, in stored order.
struct LoadedTaqrizState {
    QList<TaqrizModel> taqriz;
    bool operator==(const LoadedTaqrizState &) const = default;
};
// The text of what the read threw, unconverted.
struct ErrorTaqrizState {
    QString message;
    bool operator==(const ErrorTaqrizState &) const = default;
};

using TaqrizState =
    std::variant<TaqrizInitial, LoadingTaqrizState, LoadedTaqrizState, ErrorTaqrizState>;
