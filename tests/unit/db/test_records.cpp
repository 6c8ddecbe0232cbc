/*
 * Checks how the record types read a row of named columns, with MapRow standing in for a database
 * row. Each fromMap looks at the kind of the stored value and throws RecordFormatError when a
 * column has the wrong kind or a required one is missing. The hadith cases start from a valid row
 * and change one column, while the other slots build rows with as few columns as possible.
 */
#include "support/test_env.h"

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "data/models/muqaddima.h"
#include "data/models/sql_row.h"
#include "data/models/taqriz_model.h"

#include <QTest>

// QTest::addColumn and QFETCH carry values in a QVariant, which needs the type declared. The macro
// must stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(SqlValue)

namespace {
// The row is valid as it stands, so a refusal can come only from the column a case replaces.
MapRow hadithRow() {
    MapRow row;
    row.set("id", std::int64_t(7))
        .set("id_baab", std::int64_t(3))
        .set("id_kitaab", std::int64_t(1))
        .set("hadis_nr", QString("7"))
        .set("ar_content", QString("a"))
        .set("ar_content_harakatsiz", QString("b"))
        .set("uz_content", QString("c"));
    return row;
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hadithColumnRules_data();
    void hadithColumnRules();
    void baabNumberIsKeptAsStored();
    void optionalColumnsMayBeMissing();
};

void TestRecords::hadithColumnRules_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<SqlValue>("value");
    QTest::addColumn<bool>("accepted");
    using I = std::int64_t;
    QTest::newRow("id as text") << "id" << SqlValue(QString("7")) << false;
    // 7.0 is refused although it is a whole number: the stored kind decides, not the value.
    QTest::newRow("id as real") << "id" << SqlValue(7.0) << false;
    QTest::newRow("id null") << "id" << SqlValue(std::monostate{}) << false;
    QTest::newRow("id_kitaab null") << "id_kitaab" << SqlValue(std::monostate{}) << true;
    QTest::newRow("id_kitaab text") << "id_kitaab" << SqlValue(QString("1")) << false;
    QTest::newRow("hadis_nr integer") << "hadis_nr" << SqlValue(I(7)) << false;
    QTest::newRow("hadis_nr null") << "hadis_nr" << SqlValue(std::monostate{}) << false;
    QTest::newRow("uz_content blob") << "uz_content" << SqlValue(QByteArray("x")) << false;
    // A default QString is still the text alternative of the variant, not the null one, so it
    // counts as an empty text and is accepted.
    QTest::newRow("uz_content empty") << "uz_content" << SqlValue(QString()) << true;
}

void TestRecords::hadithColumnRules() {
    QFETCH(QString, column);
    QFETCH(SqlValue, value);
    QFETCH(bool, accepted);
    MapRow row = hadithRow();
    row.set(column.toStdString(), value);
    bool ok = true;
    // Only RecordFormatError counts as a refusal. Any other exception leaves the slot and fails
    // it.
    try {
        HadithModel::fromMap(row);
    } catch (const RecordFormatError &) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

// The number is not forced into one type: "12a" stays a text and 12 stays a number. Setting the
// column again replaces the first value in the same row.
void TestRecords::baabNumberIsKeptAsStored() {
    MapRow row;
    row.set("id", std::int64_t(1)).set("id_kitaab", std::int64_t(2)).set("content", QString());
    row.set("baab_number", QString("12a"));
    QCOMPARE(KalvoraBaabModel::fromMap(row).baabNumber, QVariant(QString("12a")));
    row.set("baab_number", std::int64_t(12));
    QCOMPARE(KalvoraBaabModel::fromMap(row).baabNumber.toLongLong(), 12);
}

void TestRecords::optionalColumnsMayBeMissing() {
    MapRow kitaab;
    kitaab.set("id", std::int64_t(1)).set("kitaab_number", std::int64_t(4));
    const KitaabModel k = KitaabModel::fromMap(kitaab);
    QCOMPARE(k.kitaabNumber, 4);
    QCOMPARE(k.content, std::nullopt);

    MapRow muqaddima;
    // The id and title may be missing but not the content, so the empty row below throws.
    // TaqrizModel has no required column and reads the same empty row as a default record.
    muqaddima.set("content", QString("x"));
    QCOMPARE(Muqaddima::fromMap(muqaddima).content, QString("x"));
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, Muqaddima::fromMap(MapRow()));
    QCOMPARE(TaqrizModel::fromMap(MapRow()), TaqrizModel());
}

DUSAR_TEST_MAIN(TestRecords, QCoreApplication)
#include "test_records.moc"
