/*
 * Defines three states without data, so the alternative held is all a view needs to choose what to
 * show.
 */
#pragma once

#include <variant>

struct MuqaddimaTaqrizInitial {
    bool operator==(const MuqaddimaTaqrizInitial &) const = default;
};
struct ShowMuqaddimaState {
    bool operator==(const ShowMuqaddimaState &) const = default;
};
struct ShowTaqrizState {
    bool operator==(const ShowTaqrizState &) const = default;
};

using MuqaddimaTaqrizState =
    std::variant<MuqaddimaTaqrizInitial, ShowMuqaddimaState, ShowTaqrizState>;
