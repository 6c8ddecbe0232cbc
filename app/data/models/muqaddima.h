#pragma once

#include <QString>

#include <optional>

class SqlRow;

// One section of an introduction: a row of kalvora_muqaddima.
struct Muqaddima {
    std::optional<QString> uzTitle;
    QString content;

    static Muqaddima fromMap(const SqlRow &row);
    bool operator==(const Muqaddima &) const = default;
};
