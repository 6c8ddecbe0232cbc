#pragma once

#include <cstdint>
#include <variant>

struct DownloadInitial {
    bool operator==(const DownloadInitial &) const = default;
};
// Volume id is being fetched; progress is a whole percentage (0 until the first bytes, and
// while the server announces no length).
struct DownloadLoadInProgress {
    int progress = 0;
    std::int64_t id = 0;
    bool operator==(const DownloadLoadInProgress &) const = default;
};
// Volume id's file is complete and in place.
struct DownloadSuccess {
    std::int64_t id = 0;
    bool operator==(const DownloadSuccess &) const = default;
};
struct DownloadFailure {
    bool operator==(const DownloadFailure &) const = default;
};
struct Cancel {
    bool operator==(const Cancel &) const = default;
};
// Volume id's file was removed.
struct Delete {
    std::int64_t id = 0;
    bool operator==(const Delete &) const = default;
};

using DownloadState = std::variant<DownloadInitial, DownloadLoadInProgress, DownloadSuccess,
                                   DownloadFailure, Cancel, Delete>;
