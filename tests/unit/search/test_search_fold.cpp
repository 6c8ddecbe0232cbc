/*
 * Checks the search folding in three ways: whole strings against fixed examples, single UTF-16
 * units against the whole-string result, and the two needle builders against the needles expected
 * for typed queries. The table-driven tests fetch by column name the rows that their _data methods
 * add.
 */
#include "support/test_env.h"

#include "blocs/search/search_fold.h"

#include <QTest>

// The folding both searches apply to the Uzbek texts and to the query.
class TestSearchFold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldText_data();
    void foldText();
    void foldUnitAgreesWithFoldText();
    void needles_data();
    void needles();
};

void TestSearchFold::foldText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("capitals") << u"НАМОЗ Ўғил Қиз Ҳадис"_qs << u"намоз ўғил қиз ҳадис"_qs;
    QTest::newRow("э and Э read as е") << u"Эрта эшик"_qs << u"ерта ешик"_qs;
    QTest::newRow("е and ё stay") << u"келди Ёз"_qs << u"келди ёз"_qs;
    QTest::newRow("markup kept") << u"<P>Э</P>"_qs << u"<p>е</p>"_qs;
    QTest::newRow("Latin e untouched") << u"Eshik"_qs << u"eshik"_qs;
}

void TestSearchFold::foldText() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(SearchFold::foldText(text), folded);
}

void TestSearchFold::foldUnitAgreesWithFoldText() {
    // Every unit that folds alone folds as the whole-text rule folds it; the others say so.
    int alone = 0;
    // Starts at 1 because 0 is what foldUnit returns for a unit that does not fold alone. The
    // counter is 32 bits wide; a 16-bit one would wrap before reaching 0x10000.
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Half of a surrogate pair is no character, so foldUnit must answer 0 for it.
        if (c >= 0xD800 && c < 0xE000) {
            QCOMPARE(SearchFold::foldUnit(char16_t(c)), char16_t(0));
            continue;
        }
        const QString whole = SearchFold::foldText(QString(QChar(char16_t(c))));
        const char16_t unit = SearchFold::foldUnit(char16_t(c));
        if (whole.size() == 1) {
            QCOMPARE(unit, whole[0].unicode());
            ++alone;
        } else {
            QCOMPARE(unit, char16_t(0));
        }
    }
    // U+0130 lowercases to two units, i and a combining dot, so no single unit can stand for it.
    QCOMPARE(SearchFold::foldUnit(0x0130), char16_t(0));
    // The loop passes 65535 units, 2048 of them surrogates, which leaves 63487. Without this
    // bound, a folding that gave up on all of them would still pass.
    QVERIFY(alone > 60000);
}

void TestSearchFold::needles_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("volume");
    QTest::newRow("Latin word") << u"Namoz"_qs << u"намоз"_qs << u"намоз"_qs;
    QTest::newRow("capital Latin") << u"NAMOZ"_qs << u"намоз"_qs << u"намоз"_qs;
    QTest::newRow("Cyrillic") << u"Намоз"_qs << u"намоз"_qs << u"намоз"_qs;
    // The conversion writes "э" for this "e"; the folding reads it as "е".
    QTest::newRow("keldi") << u"keldi"_qs << u"келди"_qs << u"келди"_qs;
    QTest::newRow("dedilar") << u"dedilar"_qs << u"дедилар"_qs << u"дедилар"_qs;
    QTest::newRow("bekor") << u"bekor"_qs << u"бекор"_qs << u"бекор"_qs;
    QTest::newRow("Cyrillic э") << u"эрта"_qs << u"ерта"_qs << u"ерта"_qs;
    QTest::newRow("full stop") << u"."_qs << u"."_qs << u"."_qs;
    // QString comparison treats null and empty as equal, so either result passes.
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestSearchFold::needles() {
    QFETCH(QString, query);
    QFETCH(QString, global);
    QFETCH(QString, volume);
    QCOMPARE(SearchFold::globalNeedle(query), global);
    QCOMPARE(SearchFold::volumeNeedle(query), volume);
}

DUSAR_TEST_MAIN(TestSearchFold, QCoreApplication)
#include "test_search_fold.moc"
