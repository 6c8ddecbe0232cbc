#pragma once

#include <QString>

#include <optional>

class SqlRow;

// One review of the edition: a row of kalvora_muqaddima_taqriz.
struct TaqrizModel {
    std::optional<QString> arTitle;
    std::optional<QString> uzTitle;
    std::optional<QString> content;

    static TaqrizModel fromMap(const SqlRow &row);
    QString toString() const;
    bool operator==(const TaqrizModel &) const = default;
};
