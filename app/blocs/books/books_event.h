#pragma once

#include <variant>

// Shows the cached catalogue at once (then refreshes the cache silently), or fetches it when the
// cache is empty.
struct GetMedia {
    bool operator==(const GetMedia &) const = default;
};
// Fetches the catalogue from the server; falls back to the cache when that fails.
struct RefreshMedia {
    bool operator==(const RefreshMedia &) const = default;
};

using BooksEvent = std::variant<GetMedia, RefreshMedia>;
