#include "support/test_env.h"

#include "blocs/search/global_search.h"
#include "blocs/search/search_index_cache.h"
#include "utils/highlight.h"

#include <QSignalSpy>
#include <QTest>

#include <random>

// The global search as the search page drives it: results per collection, the filter, the list
// shown, the counts, and the highlight of the result cards.
class TestGlobalSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { SearchIndexCache::clear(); }
    void nothingIndexed();
    void queryInEitherScriptAndCase_data();
    void queryInEitherScriptAndCase();
    void latinEReachesCyrillicE_data();
    void latinEReachesCyrillicE();
    void clearingEmptiesEveryCount();
    void chosenFilterIsKeptForANewQuery();
    void filtersChooseTheListShown_data();
    void filtersChooseTheListShown();
    void typingAndDeletingAgreesWithFreshSearches();
    void preparedIndexIsShared();
    void highlight_data();
    void highlight();
};

namespace {

HiveHadith hadith(std::int64_t id, const QString &uz, std::int64_t bookId) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, bookId);
}

QList<HiveHadith> sarvona() {
    return {hadith(1, u"Расулуллоҳ НАМОЗ ҳақида дедилар."_qs, 236),
            hadith(2, u"Рўза ва закот."_qs, 236), hadith(5, u"Намоз вақти келди."_qs, 236)};
}
QList<HiveHadith> tolmir() {
    return {hadith(10, u"Ким намоз ўқиса, бекор қолмас."_qs, 365),
            hadith(11, u"Илм талаб қилиш."_qs, 365)};
}
QList<HiveHadith> kamrabod() {
    return {hadith(20, u"<p>Намоз динининг устунидир.</p>"_qs, 366),
            hadith(21, u"Эрта турган киши рўза тутди."_qs, 366)};
}

using Ids = QList<qint64>;

Ids ids(const QList<HiveHadith> &records) {
    Ids out;
    for (const HiveHadith &record : records)
        out << record.id;
    return out;
}

} // namespace

void TestGlobalSearch::nothingIndexed() {
    GlobalSearch search({}, {}, {});
    QVERIFY(search.nothingIndexed());
    search.updateResults(QStringLiteral("namoz"));
    QCOMPARE(search.currentCount(), 0);
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        QCOMPARE(search.resultCount(c), 0);
    QVERIFY(!GlobalSearch({}, tolmir(), {}).nothingIndexed());
}

void TestGlobalSearch::queryInEitherScriptAndCase_data() {
    QTest::addColumn<QString>("query");
    for (const char16_t *query : {u"Namoz", u"намоз", u"NAMOZ", u"Намоз", u"nAmOz"})
        QTest::newRow(QString::fromUtf16(query).toUtf8().constData()) << QString::fromUtf16(query);
}

void TestGlobalSearch::queryInEitherScriptAndCase() {
    QFETCH(QString, query);
    GlobalSearch search(sarvona(), tolmir(), kamrabod());
    search.updateResults(query);
    QCOMPARE(ids(search.searchResults(GlobalSearch::Sarvona)), (Ids{1, 5}));
    QCOMPARE(ids(search.searchResults(GlobalSearch::Tolmir)), (Ids{10}));
    QCOMPARE(ids(search.searchResults(GlobalSearch::Kamrabod)), (Ids{20}));
    QCOMPARE(ids(search.currentResults()), (Ids{1, 5, 10, 20}));
}

void TestGlobalSearch::latinEReachesCyrillicE_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("expected");
    QTest::newRow("keldi") << u"keldi"_qs << Ids{5};
    QTest::newRow("dedilar") << u"dedilar"_qs << Ids{1};
    QTest::newRow("bekor") << u"bekor"_qs << Ids{10};
    // The other way round: a text written with "э" is found by a query with "е".
    QTest::newRow("Cyrillic е finds э") << u"ерта"_qs << Ids{21};
    QTest::newRow("Latin erta") << u"Erta"_qs << Ids{21};
    QTest::newRow("full stop") << u"."_qs << Ids{1, 2, 5, 10, 11, 20, 21};
    QTest::newRow("nothing") << u"kompyuter"_qs << Ids{};
}

void TestGlobalSearch::latinEReachesCyrillicE() {
    QFETCH(QString, query);
    QFETCH(Ids, expected);
    GlobalSearch search(sarvona(), tolmir(), kamrabod());
    search.updateResults(query);
    QCOMPARE(ids(search.currentResults()), expected);
}

void TestGlobalSearch::clearingEmptiesEveryCount() {
    GlobalSearch search(sarvona(), tolmir(), kamrabod());
    QSignalSpy shown(&search, &GlobalSearch::currentResultsChanged);
    search.updateResults(QStringLiteral("namoz"));
    QCOMPARE(search.currentCount(), 4);
    search.updateResults(QString());
    QCOMPARE(search.query(), QString());
    QCOMPARE(search.currentCount(), 0);
    QVERIFY(search.currentResults().isEmpty());
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        QCOMPARE(search.resultCount(c), 0);
    QCOMPARE(shown.count(), 2);
}

void TestGlobalSearch::chosenFilterIsKeptForANewQuery() {
    GlobalSearch search(sarvona(), tolmir(), kamrabod());
    search.updateResults(QStringLiteral("namoz"));
    QSignalSpy selected(&search, &GlobalSearch::selectedIndexChanged);
    search.setSelectedIndex(2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(ids(search.currentResults()), (Ids{10}));
    search.updateResults(QStringLiteral("ilm"));
    QCOMPARE(search.selectedIndex(), 2);
    QCOMPARE(ids(search.currentResults()), (Ids{11}));
    // The chip "Barchasi" counts the list shown: the same as the chosen collection's chip.
    QCOMPARE(search.currentCount(), search.resultCount(GlobalSearch::Tolmir));
    QCOMPARE(search.resultCount(GlobalSearch::Sarvona), 0);
    // Out of range: nothing changes.
    search.setSelectedIndex(4);
    search.setSelectedIndex(-1);
    QCOMPARE(search.selectedIndex(), 2);
    QCOMPARE(selected.count(), 1);
}

void TestGlobalSearch::filtersChooseTheListShown_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<Ids>("expected");
    QTest::newRow("all") << 0 << Ids{2, 21};
    QTest::newRow("sarvona") << 1 << Ids{2};
    QTest::newRow("tolmir") << 2 << Ids{};
    QTest::newRow("kamrabod") << 3 << Ids{21};
}

void TestGlobalSearch::filtersChooseTheListShown() {
    QFETCH(int, filter);
    QFETCH(Ids, expected);
    GlobalSearch search(sarvona(), tolmir(), kamrabod());
    search.setSelectedIndex(filter);
    // Nothing in the middle collection: the joined list passes over it.
    search.updateResults(u"рўза"_qs);
    QCOMPARE(ids(search.currentResults()), expected);
    QCOMPARE(search.currentCount(), expected.size());
    for (int i = 0; i < search.currentCount(); ++i)
        QCOMPARE(search.currentAt(i).id, expected[i]);
}

void TestGlobalSearch::typingAndDeletingAgreesWithFreshSearches() {
    // Each step reuses earlier answers; a fresh search (no earlier answers) must agree.
    std::mt19937 random(1215u);
    const QStringList words = QStringLiteral(
        "намоз рўза закот ҳаж иймон Ислом келди дедилар эрта бекор ва бир икки").split(u' ');
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    std::array<QList<HiveHadith>, 3> lists;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 200; ++i) {
            QString text;
            for (int w = 0; w < 6; ++w)
                text += words[pick(random)] + u' ';
            lists[size_t(c)].append(hadith(c * 1000 + i, text, 236));
        }
    }
    GlobalSearch typing(lists[0], lists[1], lists[2]);
    const QStringList queries{u"n"_qs,      u"na"_qs, u"nam"_qs,  u"namo"_qs, u"namoz"_qs,
                              u"namoz "_qs, u"namo"_qs, u"nam"_qs, u"na"_qs,   u"n"_qs,
                              u""_qs,       u"k"_qs,  u"ke"_qs,   u"kel"_qs,  u"ke"_qs,
                              u"k"_qs,      u"ik"_qs, u"ikki"_qs, u"икки б"_qs};
    for (const QString &query : queries) {
        typing.updateResults(query);
        GlobalSearch fresh(lists[0], lists[1], lists[2]);
        fresh.updateResults(query);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(ids(typing.searchResults(c)), ids(fresh.searchResults(c)));
    }
}

void TestGlobalSearch::preparedIndexIsShared() {
    // The register's lists are prepared once; pages opened on copies of them use that index.
    const QList<HiveHadith> list = tolmir();
    SearchIndexCache::prepare(list);
    const auto prepared = SearchIndexCache::indexFor(list);
    const QList<HiveHadith> copy = list;
    QCOMPARE(SearchIndexCache::indexFor(copy).get(), prepared.get());
    // Equal records in another list are another list: no stale index can be handed out.
    const QList<HiveHadith> other = tolmir();
    QVERIFY(SearchIndexCache::indexFor(other).get() != prepared.get());
    GlobalSearch search({}, copy, {});
    search.updateResults(u"ilm"_qs);
    QCOMPARE(ids(search.currentResults()), (Ids{11}));
}

void TestGlobalSearch::highlight_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QString open = Highlight::kSearchOpenTag.toString();
    const QString close = Highlight::kSearchCloseTag.toString();
    QTest::newRow("case ignored") << u"Намоз ва намоз"_qs << u"НАМОЗ"_qs
                                  << open + u"Намоз"_qs + close + u" ва "_qs + open + u"намоз"_qs + close;
    QTest::newRow("full stop literal") << u"Бир. Икки"_qs << u"."_qs
                                       << u"Бир"_qs + open + u"."_qs + close + u" Икки"_qs;
    QTest::newRow("pattern characters literal") << u"a+b (c)"_qs << u"(c)"_qs
                                                << u"a+b "_qs + open + u"(c)"_qs + close;
    QTest::newRow("э and е alike") << u"Келди. Эрта"_qs << u"кэлди"_qs
                                   << open + u"Келди"_qs + close + u". Эрта"_qs;
    QTest::newRow("tags untouched") << u"<p class=\"p\">p</p>"_qs << u"p"_qs
                                    << u"<p class=\"p\">"_qs + open + u"p"_qs + close + u"</p>"_qs;
    QTest::newRow("empty query") << u"<b>Намоз</b>"_qs << QString() << u"<b>Намоз</b>"_qs;
}

void TestGlobalSearch::highlight() {
    QFETCH(QString, html);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QCOMPARE(Highlight::emphasise(html, query), expected);
}

DUSAR_TEST_MAIN(TestGlobalSearch, QCoreApplication)
#include "test_global_search.moc"
