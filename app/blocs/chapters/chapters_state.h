/*
 * The steps of loading a volume's baabs as ChaptersBloc reports them; just the loaded one carries
 * data.
 */
#pragma once

#include "data/models/kalvora_baab_model.h"

#include <QList>

#include <variant>

struct ChaptersInitial {
    // With no fields to compare, two values of this type are equal.
    bool operator==(const ChaptersInitial &) const = default;
};
struct LoadingChaptersState {
    bool operator==(const LoadingChaptersState &) const = default;
};
// Every baab of the open volume, in stored order.
struct LoadedChaptersState {
    QList<KalvoraBaabModel> baabs;
    bool operator==(const LoadedChaptersState &) const = default;
};
struct ErrorChaptersState {
    bool operator==(const ErrorChaptersState &) const = default;
};

using ChaptersState =
    std::variant<ChaptersInitial, LoadingChaptersState, LoadedChaptersState, ErrorChaptersState>;
