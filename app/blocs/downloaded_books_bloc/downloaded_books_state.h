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
    QList<HiveHadith> sarvona;  // "sarvonaBox", volume 236
    QList<HiveHadith> tolmir;   // "tolmirBox", volume 365
    QList<HiveHadith> kamrabod; // "kamrabodBox", volume 366
    bool operator==(const DownloadedBooksLoaded &) const = default;
};
struct DownloadedBooksError {
    bool operator==(const DownloadedBooksError &) const = default;
};

using DownloadedBooksState = std::variant<DownloadedBooksInitial, DownloadedBooksLoading,
                                          DownloadedBooksLoaded, DownloadedBooksError>;
