#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class SqlRow;

// One baab (chapter): a row of kalvora_baab.
struct KalvoraBaabModel {
    std::int64_t id = 0;
    std::int64_t idKitaab = 0;
    std::optional<QString> arTitle;
    std::optional<QString> uzTitlePlain;
    QString content;
    // Kept as stored: an integer is expected but not checked here.
    QVariant baabNumber;

    static KalvoraBaabModel fromMap(const SqlRow &row);
    bool operator==(const KalvoraBaabModel &) const = default;
};
