/*
 * Builds a chapter from one database row: ids and content are required, the titles may be absent,
 * and the chapter number is left unconverted.
 */
#include "data/models/kalvora_baab_model.h"

#include "data/models/sql_row.h"

KalvoraBaabModel KalvoraBaabModel::fromMap(const SqlRow &row) {
    KalvoraBaabModel model;
    model.id = row.requireInt("id");
    model.idKitaab = row.requireInt("id_kitaab");
    model.arTitle = row.optionalText("ar_title");
    row.optionalText("uz_title");
    model.uzTitlePlain = row.optionalText("uz_title_plain");
    model.content = row.requireText("content");
    model.baabNumber = row.raw("baab_number");
    return model;
}
