/*
 * Reads a hadith from a database row, where only id_kitaab may be null, and formats one as a
 * single line of text.
 */
#include "data/models/hadith_model.h"

#include "data/models/sql_row.h"

HadithModel HadithModel::fromMap(const SqlRow &row) {
    HadithModel model;
    model.id = row.requireInt("id");
    model.idBaab = row.requireInt("id_baab");
    model.idKitaab = row.optionalInt("id_kitaab");
    model.hadisNr = row.requireText("hadis_nr");
    model.arContent = row.requireText("ar_content");
    model.arContentHarakatsiz = row.requireText("ar_content_harakatsiz");
    model.uzContent = row.requireText("uz_content");
    return model;
}

QString HadithModel::toString() const {
    // The texts go in through one multi-argument arg() call, so a "%1" inside a hadith's text is
    // not taken for a placeholder.
    return QStringLiteral("HadithModel{id: %1, id_baab: %2, id_kitaab: %3, hadis_nr: %4, "
                          "ar_content: %5, ar_content_harakatsiz: %6, uz_content: %7}")
        .arg(id)
        .arg(idBaab)
        .arg(idKitaab ? QString::number(*idKitaab) : QStringLiteral("null"), hadisNr, arContent,
             arContentHarakatsiz, uzContent);
}
