#pragma once

#include <variant>

// Reads the three collection boxes of the search index again.
struct LoadDownloadedBooks {
    bool operator==(const LoadDownloadedBooks &) const = default;
};
// A volume's hadiths were loaded into its box.
struct BookAddedToHive {
    bool operator==(const BookAddedToHive &) const = default;
};
// A volume's box was emptied.
struct BookRemovedFromHive {
    bool operator==(const BookRemovedFromHive &) const = default;
};

using DownloadedBooksEvent =
    std::variant<LoadDownloadedBooks, BookAddedToHive, BookRemovedFromHive>;
