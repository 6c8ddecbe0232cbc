/*
 * Fills a KitaabModel from one result row and throws at the first column that does not fit.
 */
#include "data/models/kitaab_model.h"

#include "data/models/sql_row.h"

KitaabModel KitaabModel::fromMap(const SqlRow &row) {
    KitaabModel model;
    model.id = row.requireInt("id");
    // The result is dropped; the call still rejects a title that is neither text nor null.
    row.optionalText("ar_title");
    row.optionalText("uz_title");
    model.uzTitlePlain = row.optionalText("uz_title_plain");
    model.content = row.optionalText("content");
    model.kitaabNumber = row.requireInt("kitaab_number");
    return model;
}
