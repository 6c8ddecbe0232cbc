/*
 * Reads one narrator from a row and prints it as text; only the id is required.
 */
#include "data/models/roviy.h"

#include "data/models/sql_row.h"

Roviy Roviy::fromMap(const SqlRow &row) {
    Roviy roviy;
    roviy.id = row.requireInt("id");
    roviy.name = row.optionalText("name");
    roviy.about = row.optionalText("about");
    return roviy;
}

QString Roviy::toString() const {
    // A missing value and the stored text "null" print alike.
    const auto text = [](const std::optional<QString> &value) {
        return value ? *value : QStringLiteral("null");
    };
    return QStringLiteral("Roviy{id: ") + QString::number(id) + QStringLiteral(", name: ") +
           text(name) + QStringLiteral(", about: ") + text(about) + QStringLiteral("}");
}
