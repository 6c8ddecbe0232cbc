#pragma once

#include "data/models/muqaddima.h"

#include <QList>
#include <QString>

#include <variant>

struct MuqaddimaInitial {
    bool operator==(const MuqaddimaInitial &) const = default;
};
struct LoadingMuqaddimaState {
    bool operator==(const LoadingMuqaddimaState &) const = default;
};
// The sections of the edition's introduction, in stored order.
struct LoadedMuqaddimaState {
    QList<Muqaddima> muqaddima;
    bool operator==(const LoadedMuqaddimaState &) const = default;
};
// The text of what the read threw, unconverted.
struct ErrorMuqaddimaState {
    QString message;
    bool operator==(const ErrorMuqaddimaState &) const = default;
};

using MuqaddimaState = std::variant<MuqaddimaInitial, LoadingMuqaddimaState, LoadedMuqaddimaState,
                                    ErrorMuqaddimaState>;
