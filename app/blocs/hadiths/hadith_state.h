/*
 * Defines the states of a hadith list as a variant compared by value: two loaded states are equal
 * when their lists hold equal hadiths in the same order.
 */
#pragma once

#include "data/models/hadith_model.h"

#include <QList>

#include <variant>

struct InitialHadithState {
    bool operator==(const InitialHadithState &) const = default;
};
struct LoadingHadithState {
    bool operator==(const LoadingHadithState &) const = default;
};
// The hadiths read, in stored order.
struct LoadedHadithState {
    QList<HadithModel> hadiths;
    bool operator==(const LoadedHadithState &) const = default;
};
struct ErrorHadithState {
    bool operator==(const ErrorHadithState &) const = default;
};

using HadithState =
    std::variant<InitialHadithState, LoadingHadithState, LoadedHadithState, ErrorHadithState>;
