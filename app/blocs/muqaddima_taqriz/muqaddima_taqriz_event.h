#pragma once

#include <variant>

// The home page's introduction page shows the introduction.
struct ShowMuqaddimaEvent {
    bool operator==(const ShowMuqaddimaEvent &) const = default;
};
// The home page's introduction page shows the reviews.
struct ShowTaqrizEvent {
    bool operator==(const ShowTaqrizEvent &) const = default;
};

using MuqaddimaTaqrizEvent = std::variant<ShowMuqaddimaEvent, ShowTaqrizEvent>;
