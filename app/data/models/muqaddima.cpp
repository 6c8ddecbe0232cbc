/*
 * Reads one introduction section; "id" is checked for its type but not kept.
 */
#include "data/models/muqaddima.h"

#include "data/models/sql_row.h"

Muqaddima Muqaddima::fromMap(const SqlRow &row) {
    Muqaddima model;
    row.optionalInt("id");
    model.uzTitle = row.optionalText("uz_title");
    model.content = row.requireText("content");
    return model;
}
