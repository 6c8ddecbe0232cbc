#pragma once

#include "db/hive/hive_hadith.h"

#include <QList>

#include <variant>

struct DownloadedBooksInitial {
    bool operator==(const DownloadedBooksInitial &) const = default;
};
struct DownloadedBooksLoading {
    bool operator==(const DownloadedBooksLoading &) const = default;
};
// What the search index holds, each list in ascending hadith id; a box that cannot be read
// gives an empty list.
struct DownloadedBooksLoaded {
    // One list per row of the collections table, in its order.
    QList<HiveHadith> sarvona;
    QList<HiveHadith> tolmir;
    QList<HiveHadith> kamrabod;
    bool operator==(const DownloadedBooksLoaded &) const = default;
};
struct DownloadedBooksError {
    bool operator==(const DownloadedBooksError &) const = default;
};

using DownloadedBooksState = std::variant<DownloadedBooksInitial, DownloadedBooksLoading,
                                          DownloadedBooksLoaded, DownloadedBooksError>;
