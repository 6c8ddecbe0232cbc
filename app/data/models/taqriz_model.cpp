/*
 * Reads one review from a row and prints it; each text may be null or missing.
 */
#include "data/models/taqriz_model.h"

#include "data/models/sql_row.h"

TaqrizModel TaqrizModel::fromMap(const SqlRow &row) {
    TaqrizModel model;
    model.arTitle = row.optionalText("ar_title");
    model.uzTitle = row.optionalText("uz_title");
    model.content = row.optionalText("content");
    return model;
}

QString TaqrizModel::toString() const {
    const auto print = [](const std::optional<QString> &v) {
        return v ? *v : QStringLiteral("null");
    };
    // The three-argument arg() fills the places in one pass, so a "%2" inside a title is printed
    // as it stands.
    return QStringLiteral("TaqrizModel{ar_title: %1, uz_title: %2, content: %3}")
        .arg(print(arTitle), print(uzTitle), print(content));
}
