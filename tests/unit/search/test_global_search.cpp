/*
 * Runs Qt Test cases that build a GlobalSearch over up to three small record lists, send it
 * queries through updateResults() and compare the ids it gives with ids worked out by hand. Where
 * a search may reuse its earlier answers, the same query is also put to a newly made search, and
 * both must agree. Other cases call the fold, the highlighter and the index cache directly. The
 * cache and the shutdown state are shared by the whole process: cleanup() empties the first
 * between cases, while the second is never set back. Slots run in the order they are declared, so
 * the case that ends the run has to stay last.
 */
#include "support/test_env.h"

#include "blocs/search/global_search.h"
#include "blocs/search/search_fold.h"
#include "blocs/search/search_index_cache.h"
#include "core/shutdown.h"
#include "utils/highlight.h"

#include <QDebug>
#include <QSignalSpy>
#include <QTest>

#include <random>

// The global search as the search page drives it: results per collection, the filter, the list
// shown, the counts, and the highlight of the result cards.
class TestGlobalSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row, so an index prepared
    // for one row is not there for the next.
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
    void typingAndDeletingAgreesWithFreshSearches_data();
    void typingAndDeletingAgreesWithFreshSearches();
    void originsInOnePass_data();
    void originsInOnePass();
    void arabicQueryDecodesNoUzbekText();
    void typedQueriesAgreeWithFreshSearches_data();
    void typedQueriesAgreeWithFreshSearches();
    void preparedIndexIsShared();
    void highlight_data();
    void highlight();
    void arabicQuery_data();
    void arabicQuery();
    void arabicTypingAgreesWithFreshSearches();
    void arabicHighlight_data();
    void arabicHighlight();
    void arabicFold_data();
    void arabicFold();
    void stoppedBuildIsNeverHandedOut();
    // Last: the run has ended after it.
    void endOfTheRunStopsBuildsUnderWay();
};

namespace {

// Both Arabic fields get the same single word, so a query for that word finds each record made
// here, whatever its Uzbek text. Only the id, the Uzbek text and the book id vary.
HiveHadith hadith(std::int64_t id, const QString &uz, std::int64_t bookId) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, bookId);
}

// The records with their Uzbek texts still as UTF-8, as a box file read at opening leaves them
// (texts of more than 32 bytes, which are not decoded at once).
QList<HiveHadith> undecoded(const QList<HiveHadith> &records) {
    QList<HiveHadith> pending;
    for (const HiveHadith &record : records) {
        QByteArray bytes = record.uzContent.text().toUtf8();
        // Repeats the text until it passes the 32 bytes. "Намоз" is 10 bytes in UTF-8 and grows to
        // 21, 32 and then 43, since exactly 32 is still too short. The space added on each turn
        // makes the loop end even for an empty text.
        while (bytes.size() <= 32)
            bytes += ' ' + record.uzContent.text().toUtf8();
        // The bytes are held by shared pointers, because these local handles are gone at the end
        // of the turn while the record in the list lives on.
        auto source = std::make_shared<HiveText::Source>(std::make_shared<const QByteArray>(bytes));
        HiveHadith copy = record;
        copy.uzContent = HiveText::fromUtf8(source, 0, bytes.size());
        pending.append(copy);
    }
    return pending;
}

// The ids of the three lists do not overlap (1 to 5, 10 and 11, 20 and 21), so a joined list of
// ids shows which collection each result came from and in what order. "намоз" stands in 1 in
// capitals and in 5 with a capital first letter.
QList<HiveHadith> sarvona() {
    return {hadith(1, u"Расулуллоҳ НАМОЗ ҳақида дедилар."_qs, 236),
            hadith(2, u"Рўза ва закот."_qs, 236), hadith(5, u"Намоз вақти келди."_qs, 236)};
}
QList<HiveHadith> tolmir() {
    return {hadith(10, u"Ким намоз ўқиса, бекор қолмас."_qs, 365),
            hadith(11, u"Илм талаб қилиш."_qs, 365)};
}
// Record 20 carries markup around its text, and 21 begins with "Э", which the rows on "е" and "э"
// depend on. "рўза" is in 2 and 21 but in neither record of tolmir().
QList<HiveHadith> kamrabod() {
    return {hadith(20, u"<p>Намоз динининг устунидир.</p>"_qs, 366),
            hadith(21, u"Эрта турган киши рўза тутди."_qs, 366)};
}

using Ids = QList<qint64>;

// Unlike hadith(), takes the vowelled and the plain Arabic text separately, so a case can put a
// word in just one of the two fields.
HiveHadith arabic(std::int64_t id, const QString &ar, const QString &arPlain, const QString &uz,
                  std::int64_t bookId) {
    return HiveHadith(id, 1, 1, QString::number(id), ar, arPlain, uz, bookId);
}

// Arabic texts with vowel signs in both fields, in the vowelled field only, and in neither.
QList<HiveHadith> arabicSarvona() {
    return {arabic(30, u"قَالَ رَسُولُ اللَّهِ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ"_qs,
                   u"قال رسول الله صلى الله عليه وسلم"_qs, u"Расулуллоҳ айтдилар."_qs, 236),
            arabic(31, u"حَدَّثَنَا أَبُو بَكْرٍ"_qs, u"حدثنا أبو بكر"_qs, u"Абу Бакр айтди."_qs, 236)};
}
QList<HiveHadith> arabicTolmir() {
    // The unvowelled field left empty: only the vowelled text holds the words.
    return {
        arabic(40, u"إِنَّمَا الأَعْمَالُ بِالنِّيَّاتِ"_qs, QString(), u"Амаллар ниятга боғлиқдир."_qs, 365)};
}
QList<HiveHadith> arabicKamrabod() {
    return {arabic(50, u"الصلاة عماد الدين"_qs, u"الصلاة عماد الدين"_qs, u"Дин устуни."_qs, 366),
            arabic(51, u"الصَّلَاةُ نُورٌ"_qs, u"الصلاة نور"_qs, u"Намоз нурдир."_qs, 366),
            // Tatweel stretching the letters of the text.
            arabic(52, u"الصـــلاة خير"_qs, u"الصـــلاة خير"_qs, u"Намоз яхшидир."_qs, 366)};
}

// Keeps the order of the records, so comparing two of these lists checks the order of the results
// as well as which ones they are.
Ids ids(const QList<HiveHadith> &records) {
    Ids out;
    for (const HiveHadith &record : records)
        out << record.id;
    return out;
}

// Runs query on typing (which reuses its earlier answers) and compares each collection's results
// with a search made afresh on the same lists.
bool agreesWithAFreshSearch(GlobalSearch &typing, const std::array<QList<HiveHadith>, 3> &lists,
                            const QString &query) {
    // typing must live across the calls, as its remembered answers are what is being tested. fresh
    // is built on the same three lists and sees this one query only, so a difference comes from
    // what typing has kept.
    typing.updateResults(query);
    GlobalSearch fresh(lists[0], lists[1], lists[2]);
    fresh.updateResults(query);
    for (int c = 0; c < 3; ++c) {
        const Ids got = ids(typing.searchResults(c));
        const Ids expected = ids(fresh.searchResults(c));
        // The caller's QVERIFY would print only the failed expression, so the query, the
        // collection and both id lists are written out here first.
        if (got != expected) {
            qWarning() << "query" << query << "collection" << c << "gave" << got << "instead of"
                       << expected;
            return false;
        }
    }
    return true;
}

} // namespace

void TestGlobalSearch::nothingIndexed() {
    GlobalSearch search({}, {}, {});
    QVERIFY(search.nothingIndexed());
    search.updateResults(QStringLiteral("namoz"));
    QCOMPARE(search.currentCount(), 0);
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        QCOMPARE(search.resultCount(c), 0);
    // One filled collection is enough for a search to count as indexed, even with the ones before
    // and after it empty.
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
    // Checks each collection by itself, then the joined list. No filter has been chosen, so
    // currentResults() shows all of them, one collection after another in constructor order.
    QCOMPARE(ids(search.searchResults(GlobalSearch::Sarvona)), (Ids{1, 5}));
    QCOMPARE(ids(search.searchResults(GlobalSearch::Tolmir)), (Ids{10}));
    QCOMPARE(ids(search.searchResults(GlobalSearch::Kamrabod)), (Ids{20}));
    QCOMPARE(ids(search.currentResults()), (Ids{1, 5, 10, 20}));
}

void TestGlobalSearch::latinEReachesCyrillicE_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("expected");
    // The Latin "e" has to reach the "е" inside "келди", although a Cyrillic text may also spell
    // that sound "э", as "Эрта" does.
    QTest::newRow("keldi") << u"keldi"_qs << Ids{5};
    QTest::newRow("dedilar") << u"dedilar"_qs << Ids{1};
    QTest::newRow("bekor") << u"bekor"_qs << Ids{10};
    // The other way round: a text written with "э" is found by a query with "е".
    QTest::newRow("Cyrillic е finds э") << u"ерта"_qs << Ids{21};
    QTest::newRow("Latin erta") << u"Erta"_qs << Ids{21};
    // Each of the seven texts has a full stop, so the whole set is expected, in collection order.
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
    // The spy is made before the first query, so it counts both changes: one when the four results
    // appear and one when the empty query takes them away.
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
    // Made after the first query, so that only changes of the filter are counted.
    QSignalSpy selected(&search, &GlobalSearch::selectedIndexChanged);
    // Filter 0 shows all collections and 1 to 3 show one each in constructor order, so 2 is the
    // list that holds records 10 and 11.
    search.setSelectedIndex(2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(ids(search.currentResults()), (Ids{10}));
    search.updateResults(QStringLiteral("ilm"));
    QCOMPARE(search.selectedIndex(), 2);
    QCOMPARE(ids(search.currentResults()), (Ids{11}));
    // The chip "Barchasi" counts the list shown: the same as the chosen collection's chip.
    QCOMPARE(search.currentCount(), search.resultCount(GlobalSearch::Tolmir));
    // "ilm" stands in record 11 alone. The count of a collection that is not shown is still
    // brought up to date: it was 2 for "namoz" and is 0 now.
    QCOMPARE(search.resultCount(GlobalSearch::Sarvona), 0);
    // Out of range: nothing changes.
    search.setSelectedIndex(4);
    // 4 and -1 lie just outside the range 0 to 3. Neither may move the index or send the signal,
    // which is why the spy still stands at 1 below.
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
    // The filter is set while there is no query yet, and has to hold for the first answer that
    // follows.
    search.setSelectedIndex(filter);
    // Nothing in the middle collection: the joined list passes over it.
    search.updateResults(u"рўза"_qs);
    QCOMPARE(ids(search.currentResults()), expected);
    QCOMPARE(search.currentCount(), expected.size());
    // currentAt() must count positions as the joined list does. With filter 0, position 1 is
    // record 21, which is reached only by stepping over the empty middle collection.
    for (int i = 0; i < search.currentCount(); ++i)
        QCOMPARE(search.currentAt(i).id, expected[i]);
}

// Between the keys the event loop runs for that many turns (-1: until what follows each
// answer's needle is worked out), so that the next letter is looked for among those records.
void TestGlobalSearch::typingAndDeletingAgreesWithFreshSearches_data() {
    QTest::addColumn<int>("turns");
    QTest::newRow("keys back to back") << 0;
    QTest::newRow("one turn between keys") << 1;
    QTest::newRow("followers complete between keys") << -1;
}

void TestGlobalSearch::typingAndDeletingAgreesWithFreshSearches() {
    QFETCH(int, turns);
    // Each step reuses earlier answers; a fresh search (no earlier answers) must agree.
    std::mt19937 random(1215u);
    const QStringList words =
        QStringLiteral("намоз рўза закот ҳаж иймон Ислом келди дедилар эрта бекор ва бир икки")
            .split(u' ');
    // Both ends of the distribution are included, hence size() - 1: with 13 words it picks 0 to
    // 12.
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    std::array<QList<HiveHadith>, 3> lists;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 200; ++i) {
            QString text;
            // Each word is followed by a space, the last one too, so the query "namoz " can also
            // match at the very end of a text.
            for (int w = 0; w < 6; ++w)
                text += words[pick(random)] + u' ';
            // Ids run from 0 to 199, 1000 to 1199 and 2000 to 2199, so an id in a warning tells
            // its collection.
            lists[size_t(c)].append(hadith(c * 1000 + i, text, 236));
        }
    }
    GlobalSearch typing(lists[0], lists[1], lists[2]);
    // The order matters. The word grows and is deleted again, an empty query follows, and "k"
    // starts anew. "ik" then puts a letter in front of the query before it, and "икки б" changes
    // script and runs on into a second word.
    const QStringList queries{u"n"_qs,      u"na"_qs,   u"nam"_qs,  u"namo"_qs,  u"namoz"_qs,
                              u"namoz "_qs, u"namo"_qs, u"nam"_qs,  u"na"_qs,    u"n"_qs,
                              u""_qs,       u"k"_qs,    u"ke"_qs,   u"kel"_qs,   u"ke"_qs,
                              u"k"_qs,      u"ik"_qs,   u"ikki"_qs, u"икки б"_qs};
    bool filled = false;
    for (const QString &query : queries) {
        QVERIFY(agreesWithAFreshSearch(typing, lists, query));
        // Read before the event loop is turned, since the work may be finished by the end of those
        // turns. One query that leaves work behind is enough.
        filled = filled || typing.fillingFollowers();
        // With turns at 0 the body never runs and with 1 it runs once. With -1 the count is
        // ignored and the loop goes on until fillingFollowers() is false.
        for (int turn = 0; turns < 0 ? typing.fillingFollowers() : turn < turns; ++turn)
            QCoreApplication::processEvents();
    }
    // The answers were large enough to be worked on between the keys.
    QVERIFY(filled);
}

void TestGlobalSearch::originsInOnePass_data() {
    QTest::addColumn<int>("filter");
    for (int filter = 0; filter <= 3; ++filter)
        QTest::addRow("filter %d", filter) << filter;
}

void TestGlobalSearch::originsInOnePass() {
    // The results' origins (which guess the cards' heights), asked for every result at once:
    // from any position, across the joins of the collections, up to the end, the same as asked
    // one by one; and each record's lengths as its position gives them.
    QFETCH(int, filter);
    QList<HiveHadith> first = sarvona();
    // A record with the letter many times over. All eight records hold an "а", so with filter 0
    // the joined list is 4, 2 and 2 long and each filter has something to show.
    first.append(hadith(7, u"Намоз ва рўза, намоз ва закот, намоз ва ҳаж."_qs, 236));
    GlobalSearch search(first, tolmir(), kamrabod());
    search.setSelectedIndex(filter);
    search.updateResults(u"а"_qs);
    const int count = search.currentCount();
    QVERIFY(count > 0);
    // With all eight shown the starts are 0, 1, 4, 7 and 8. Position 4 is exactly the first record
    // of the second collection, and 8 leaves nothing to fill, which the call has to accept.
    for (int from : {0, 1, count / 2, count - 1, count}) {
        // The size of the vector says how many origins are wanted, here as many as are left from
        // that position.
        std::vector<GlobalSearch::Origin> origins(std::size_t(count - from));
        search.currentOrigins(from, origins);
        for (std::size_t i = 0; i < origins.size(); ++i) {
            const int position = from + int(i);
            QCOMPARE(origins[i], search.currentOrigin(position));
            for (auto texts :
                 {CollectionSearchIndex::Texts::uzbek, CollectionSearchIndex::Texts::arabic}) {
                // An origin names a collection and a record in it. Looking a length up that way
                // must give the same as looking it up by the position shown, for the Uzbek and the
                // Arabic text alike.
                QCOMPARE(search.shownLength(origins[i].collection, origins[i].record, texts),
                         search.currentShownLength(position, texts));
            }
        }
    }
}

void TestGlobalSearch::arabicQueryDecodesNoUzbekText() {
    // A query in Arabic letters alone reads the Uzbek lengths of its results from the index,
    // as an Uzbek query does: no result's Uzbek text is decoded to guess its card.
    QList<HiveHadith> records;
    for (int i = 0; i < 50; ++i)
        records.append(hadith(i, u"Расулуллоҳ намоз ҳақида дедилар."_qs, 236));
    const QList<HiveHadith> pending = undecoded(records);
    GlobalSearch search(pending, {}, {});
    // hadith() puts this word in the Arabic fields of each record, so all 50 match although no
    // Uzbek text holds it.
    search.updateResults(u"حديث"_qs);
    QCOMPARE(search.currentCount(), 50);
    for (int i = 0; i < search.currentCount(); ++i)
        QVERIFY(search.currentShownLength(i, CollectionSearchIndex::Texts::uzbek) > 0);
    for (const HiveHadith &record : pending) {
        std::shared_ptr<const QByteArray> keep;
        // A text that is still undecoded hands out its raw bytes here. An empty answer would mean
        // that the search, or the lengths asked for above, had decoded it.
        QVERIFY(!record.uzContent.pendingUtf8(keep).isEmpty());
    }
}

// Each query is looked for within an earlier answer, in each text from where the earlier needle
// first stood: every step must give what a page opened on that query gives.
void TestGlobalSearch::typedQueriesAgreeWithFreshSearches_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("queries");
    // Ids expected from the last query, written by hand. They catch a mistake that the reused and
    // the fresh search would both make, which comparing the two cannot show.
    QTest::addColumn<Ids>("lastExpected");
    // Several texts hold a shorter needle well before the whole word. In the third, "нам" first
    // stands at 1 and "намоз" at 10; in the fifth, "намо" is at 0 and "намоз" at 12. A text must
    // not be given up because the earlier place no longer matches.
    const QStringList namoz{
        u"Намоз вақти"_qs,       u"нам"_qs,    u"онамиз ва намоз"_qs, u"рўза"_qs,
        u"намо ва нам намоз"_qs, u"хнамоз"_qs, u"моз намоз"_qs,       u"Намоз"_qs,
        u"ва намоз"_qs};
    QTest::newRow("Latin, letter by letter, deleted and typed again")
        << namoz << QStringList{u"n"_qs,    u"na"_qs,  u"nam"_qs,  u"namo"_qs, u"namoz"_qs,
                                u"namo"_qs, u"nam"_qs, u"namo"_qs, u"namoz"_qs}
        << Ids{1, 3, 5, 6, 7, 8, 9};
    // A letter typed in front moves the match to the left. In the eighth text "моз" stands at 2
    // but "намоз" at 0, so looking only from 2 onwards would miss it.
    QTest::newRow("Cyrillic, letters typed in front")
        << namoz << QStringList{u"моз"_qs, u"амоз"_qs, u"намоз"_qs, u"хнамоз"_qs} << Ids{6};
    // In the first text "hurayra" is found at 0, but "abu hurayra" only at 8, around the second
    // occurrence.
    QTest::newRow("Latin, word typed in front")
        << QStringList{u"ҳурайра абу ҳурайра"_qs, u"Абу Ҳурайра"_qs, u"ҳурайра"_qs, u"абу бакр"_qs}
        << QStringList{u"hurayra"_qs, u"u hurayra"_qs, u"bu hurayra"_qs, u"abu hurayra"_qs}
        << Ids{1, 2};
    // In the fourth text "a" first stands at 1 and "aa" at 3. The third text drops out at "aaa"
    // and the second at "aaaa", which leaves 1 and 4.
    QTest::newRow("overlapping occurrences")
        << QStringList{u"аааа"_qs, u"ааа ва"_qs, u"аа"_qs, u"ба аааа"_qs}
        << QStringList{u"a"_qs, u"aa"_qs, u"aaa"_qs, u"aaaa"_qs} << Ids{1, 4};
    // In the second text the first match moves with each key: "нам" at 0, "намо" at 4, "намоз" at
    // 9.
    QTest::newRow("match only after an earlier partial match")
        << QStringList{u"намо ва намоз"_qs, u"нам намо намоз"_qs, u"намо"_qs}
        << QStringList{u"нам"_qs, u"намо"_qs, u"намоз"_qs} << Ids{1, 2};
    QTest::newRow("needle at the texts' start and end")
        << QStringList{u"намоз"_qs, u"ва намоз"_qs, u"намоз ва"_qs, u"ва нам"_qs}
        << QStringList{u"nam"_qs, u"namo"_qs, u"namoz"_qs} << Ids{1, 2, 3};
    // A longer Latin query does not always narrow the shorter one. "шукр", expected at the end,
    // has no "с" in it, so it would be lost if "sh" were looked for only among the texts that hold
    // "с".
    QTest::newRow("Latin letters that change as typed")
        << QStringList{u"яхши"_qs, u"йўл"_qs, u"ёз"_qs, u"шукр"_qs, u"сабр"_qs}
        << QStringList{u"y"_qs, u"ya"_qs, u"yax"_qs, u"s"_qs, u"sh"_qs, u"shu"_qs} << Ids{4};
    // The second text holds "الصلاة نور" in its plain field only, the fourth in its vowelled field
    // only. Both are expected, so a place remembered for one field must not stand for the other.
    const QStringList arabicTexts{u"الصلاة نور|الصلاة نور|Намоз нурдир."_qs,
                                  u"الصَّلَاةُ خير|الصلاة نور|Намоз"_qs, u"الصل|الصل|матн"_qs,
                                  u"نور الصلاة نور|نور|Намоз"_qs, u"نور|نور|Намоз"_qs};
    QTest::newRow("Arabic, letter by letter")
        << arabicTexts
        << QStringList{u"ا"_qs,         u"ال"_qs,        u"الص"_qs,     u"الصل"_qs,
                       u"الصلا"_qs,     u"الصلاة"_qs,    u"الصلاة "_qs, u"الصلاة ن"_qs,
                       u"الصلاة نو"_qs, u"الصلاة نور"_qs}
        << Ids{1, 2, 4};
    // Both words must be found in the same record. The fifth text has the Uzbek word without the
    // Arabic one, and the third has neither in full.
    QTest::newRow("mixed, the Uzbek word growing")
        << arabicTexts
        << QStringList{u"الصلاة n"_qs, u"الصلاة na"_qs, u"الصلاة nam"_qs, u"الصلاة namoz"_qs}
        << Ids{1, 2, 4};
    QTest::newRow("mixed, the Arabic word growing after the Uzbek one")
        << arabicTexts
        << QStringList{u"namoz"_qs, u"namoz ا"_qs, u"namoz ال"_qs, u"namoz الص"_qs,
                       u"namoz الصلاة"_qs}
        << Ids{1, 2, 4};
    QTest::newRow("mixed, the Arabic word growing before an Uzbek word that leaves some out")
        << arabicTexts << QStringList{u"ال namoz"_qs,    u"الص namoz"_qs,    u"الصل namoz"_qs,
                                      u"الصلا namoz"_qs, u"الصلاة namoz"_qs, u"الصلاة نور namoz"_qs}
        << Ids{1, 2, 4};
    QTest::newRow("Arabic, letters typed in front")
        << arabicTexts
        << QStringList{u"نور"_qs, u"ة نور"_qs, u"اة نور"_qs, u"لاة نور"_qs, u"الصلاة نور"_qs}
        << Ids{1, 2, 4};
}

void TestGlobalSearch::typedQueriesAgreeWithFreshSearches() {
    QFETCH(QStringList, texts);
    QFETCH(QStringList, queries);
    QFETCH(Ids, lastExpected);
    // Record i (from 1) in collection (i - 1) % 3; "vowelled|plain|Uzbek" for Arabic texts.
    std::array<QList<HiveHadith>, 3> lists;
    // Texts are dealt out in turn, so texts 1, 4 and 7 go to the first collection, and each
    // collection keeps places of its own for the same needle.
    for (int i = 0; i < texts.size(); ++i) {
        const QStringList parts = texts[i].split(u'|');
        lists[size_t(i % 3)].append(parts.size() == 3
                                        ? arabic(i + 1, parts[0], parts[1], parts[2], 236)
                                        : hadith(i + 1, texts[i], 236));
    }
    GlobalSearch typing(lists[0], lists[1], lists[2]);
    for (const QString &query : queries)
        QVERIFY(agreesWithAFreshSearch(typing, lists, query));
    Ids last = ids(typing.currentResults());
    // The results come collection by collection, so the first row ends as 1, 7, 5, 8, 3, 6, 9.
    // Sorting lets the expected ids be written in plain order.
    std::sort(last.begin(), last.end());
    QCOMPARE(last, lastExpected);
}

void TestGlobalSearch::preparedIndexIsShared() {
    // The register's lists are prepared once; pages opened on copies of them use that index.
    const QList<HiveHadith> list = tolmir();
    SearchIndexCache::prepare(list);
    // Holding the pointer keeps this index alive, so the address compared below cannot belong to a
    // newer one.
    const auto prepared = SearchIndexCache::indexFor(list);
    const QList<HiveHadith> copy = list;
    // Compares addresses, not contents: the copy must get the very same index. A copied QList
    // shares its storage until one side is changed, whereas the second call of tolmir() makes new
    // storage with equal records.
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
    // The tags go around the text as it was written. The capitals of the query do not replace
    // "Намоз" or "намоз".
    QTest::newRow("case ignored") << u"Намоз ва намоз"_qs << u"НАМОЗ"_qs
                                  << open + u"Намоз"_qs + close + u" ва "_qs + open + u"намоз"_qs +
                                         close;
    QTest::newRow("full stop literal")
        << u"Бир. Икки"_qs << u"."_qs << u"Бир"_qs + open + u"."_qs + close + u" Икки"_qs;
    QTest::newRow("pattern characters literal")
        << u"a+b (c)"_qs << u"(c)"_qs << u"a+b "_qs + open + u"(c)"_qs + close;
    QTest::newRow("э and е alike")
        << u"Келди. Эрта"_qs << u"кэлди"_qs << open + u"Келди"_qs + close + u". Эрта"_qs;
    // "p" also stands as the tag name and as the attribute value. Marking it there would break the
    // markup, so only the letter between the tags is taken.
    QTest::newRow("tags untouched") << u"<p class=\"p\">p</p>"_qs << u"p"_qs
                                    << u"<p class=\"p\">"_qs + open + u"p"_qs + close + u"</p>"_qs;
    // An empty query would match at each position, so the text has to come back unchanged.
    QTest::newRow("empty query") << u"<b>Намоз</b>"_qs << QString() << u"<b>Намоз</b>"_qs;
}

void TestGlobalSearch::highlight() {
    QFETCH(QString, html);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QCOMPARE(Highlight::emphasise(html, query), expected);
}

void TestGlobalSearch::arabicQuery_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("expected");
    // The Arabic words of the query without vowel signs, tatweel or outer spaces. The next column
    // holds the Uzbek words left over. Each is empty when the query has no such part.
    QTest::addColumn<QString>("arabicNeedle");
    QTest::addColumn<QString>("uzbekHighlight");
    QTest::newRow("plain query, vowelled and plain texts")
        << u"رسول الله"_qs << Ids{30} << u"رسول الله"_qs << QString();
    QTest::newRow("vowelled query, vowelled and plain texts")
        << u"رَسُولُ اللَّهِ"_qs << Ids{30} << u"رسول الله"_qs << QString();
    QTest::newRow("plain query, text only vowelled")
        << u"الأعمال"_qs << Ids{40} << u"الأعمال"_qs << QString();
    QTest::newRow("vowelled query, text only vowelled")
        << u"الأَعْمَالُ"_qs << Ids{40} << u"الأعمال"_qs << QString();
    // The three records write the word plainly, with vowel signs and with tatweel. All three must
    // fold to the same letters as the query.
    QTest::newRow("plain query, texts with and without vowel signs")
        << u"الصلاة"_qs << Ids{50, 51, 52} << u"الصلاة"_qs << QString();
    QTest::newRow("vowelled query, text without vowel signs")
        << u"الصَّلَاةُ"_qs << Ids{50, 51, 52} << u"الصلاة"_qs << QString();
    QTest::newRow("tatweel in the query")
        << u"الصـلاة"_qs << Ids{50, 51, 52} << u"الصلاة"_qs << QString();
    QTest::newRow("two words") << u"الصلاة نور"_qs << Ids{51} << u"الصلاة نور"_qs << QString();
    QTest::newRow("spaces around") << u"  نور  "_qs << Ids{51} << u"نور"_qs << QString();
    QTest::newRow("part of a word") << u"حدث"_qs << Ids{31} << u"حدث"_qs << QString();
    QTest::newRow("nowhere") << u"زكاة"_qs << Ids{} << u"زكاة"_qs << QString();
    // Record 50 holds the Arabic word but no "намоз", so it is left out: a mixed query asks for
    // both parts in one record.
    QTest::newRow("mixed, Latin word")
        << u"الصلاة namoz"_qs << Ids{51, 52} << u"الصلاة"_qs << u"namoz"_qs;
    // The order of the two scripts makes no difference, as each part is looked for in its own
    // texts.
    QTest::newRow("mixed, Cyrillic word first")
        << u"нурдир الصَّلَاةُ"_qs << Ids{51} << u"الصلاة"_qs << u"нурдир"_qs;
    // One part found and the other not gives no result, yet both needles are still set.
    QTest::newRow("mixed, Uzbek word nowhere")
        << u"الصلاة ilm"_qs << Ids{} << u"الصلاة"_qs << u"ilm"_qs;
    // Marks alone hold no Arabic letter: an Uzbek query as before, which finds nothing.
    QTest::newRow("vowel signs alone") << u"َُ"_qs << Ids{} << QString() << u"َُ"_qs;
    // Uzbek queries as before: never the Arabic texts.
    QTest::newRow("Uzbek query") << u"namoz"_qs << Ids{51, 52} << QString() << u"namoz"_qs;
}

void TestGlobalSearch::arabicQuery() {
    QFETCH(QString, query);
    QFETCH(Ids, expected);
    QFETCH(QString, arabicNeedle);
    QFETCH(QString, uzbekHighlight);
    GlobalSearch search(arabicSarvona(), arabicTolmir(), arabicKamrabod());
    search.updateResults(query);
    QCOMPARE(ids(search.currentResults()), expected);
    QCOMPARE(search.arabicNeedle(), arabicNeedle);
    QCOMPARE(search.uzbekHighlight(), uzbekHighlight);
    // The chip counts follow the results of each collection.
    int total = 0;
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        total += search.resultCount(c);
    QCOMPARE(total, expected.size());
    // The query is kept as typed. For "  نور  " the spaces stay here, while arabicNeedle() gives
    // the bare word.
    QCOMPARE(search.query(), query);
}

void TestGlobalSearch::arabicTypingAgreesWithFreshSearches() {
    // Answers reused between Arabic, mixed and Uzbek queries must agree with fresh searches.
    const QStringList queries{
        u"ا"_qs,         u"ال"_qs,         u"الص"_qs, u"الصَّ"_qs,  u"الصَّلَاةُ"_qs,     u"الصلاة n"_qs,
        u"الصلاة na"_qs, u"الصلاة nam"_qs, u"na"_qs,  u"nam"_qs,  u"nam الصلاة"_qs, u"الصلاة"_qs,
        u"الصلاة ن"_qs,  u"الصلاة نور"_qs, u"ر"_qs,   u"رسول"_qs, u""_qs,           u"رسول"_qs};
    GlobalSearch typing(arabicSarvona(), arabicTolmir(), arabicKamrabod());
    for (const QString &query : queries) {
        typing.updateResults(query);
        // The lists are made anew for each query, so the fresh search shares neither lists nor
        // earlier answers with typing.
        GlobalSearch fresh(arabicSarvona(), arabicTolmir(), arabicKamrabod());
        fresh.updateResults(query);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(ids(typing.searchResults(c)), ids(fresh.searchResults(c)));
    }
}

void TestGlobalSearch::arabicHighlight_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");
    const QString open = Highlight::kSearchOpenTag.toString();
    const QString close = Highlight::kSearchCloseTag.toString();
    // The sign on the last letter belongs inside the tag. Closing right after the letter would
    // part the two and leave the sign behind the tag.
    QTest::newRow("plain needle in vowelled text, marks after the last letter taken")
        << u"قَالَ رَسُولُ اللَّهِ"_qs << u"رسول"_qs
        << u"قَالَ "_qs + open + u"رَسُولُ"_qs + close + u" اللَّهِ"_qs;
    QTest::newRow("vowelled needle in plain text")
        << u"قال رسول الله"_qs << u"رَسُولُ"_qs
        << u"قال "_qs + open + u"رسول"_qs + close + u" الله"_qs;
    // The match begins at a letter, so the "و" before the second word stays outside the tags
    // together with its own sign.
    QTest::newRow("every occurrence")
        << u"اللَّهُ وَاللَّهِ"_qs << u"الله"_qs
        << open + u"اللَّهُ"_qs + close + u" وَ"_qs + open + u"اللَّهِ"_qs + close;
    QTest::newRow("tatweel inside the match")
        << u"الصـــلاة خير"_qs << u"الصلاة"_qs << open + u"الصـــلاة"_qs + close + u" خير"_qs;
    QTest::newRow("two words") << u"الصَّلَاةُ نُورٌ"_qs << u"الصلاة نور"_qs
                               << open + u"الصَّلَاةُ نُورٌ"_qs + close;
    QTest::newRow("markup untouched")
        << u"<span class=\"numbers\">١</span> نُورٌ"_qs << u"نور"_qs
        << u"<span class=\"numbers\">١</span> "_qs + open + u"نُورٌ"_qs + close;
    QTest::newRow("no match") << u"نُورٌ"_qs << u"زكاة"_qs << u"نُورٌ"_qs;
    QTest::newRow("empty needle") << u"نُورٌ"_qs << QString() << u"نُورٌ"_qs;
    // Without its marks this needle is empty, and it must act as the empty needle above does.
    QTest::newRow("needle of marks alone") << u"نُورٌ"_qs << u"ُ"_qs << u"نُورٌ"_qs;
}

void TestGlobalSearch::arabicHighlight() {
    QFETCH(QString, html);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QCOMPARE(Highlight::emphasiseArabic(html, needle), expected);
}

void TestGlobalSearch::arabicFold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // Whether the text holds an Arabic letter, which decides if a query is looked for in the
    // Arabic texts at all. It is asked of the text before folding.
    QTest::addColumn<bool>("letters");
    QTest::newRow("harakat, tanwin, shadda, sukun")
        << u"بِسْمِ اللَّهِ نُورٌ"_qs << u"بسم الله نور"_qs << true;
    QTest::newRow("dagger alif") << u"هٰذَا"_qs << u"هذا"_qs << true;
    QTest::newRow("tatweel") << u"رســول"_qs << u"رسول"_qs << true;
    QTest::newRow("Quranic sign") << u"عَلِيمٌۖ"_qs << u"عليم"_qs << true;
    QTest::newRow("marks alone") << u"َُِّ"_qs << QString() << false;
    QTest::newRow("Cyrillic and Latin untouched")
        << u"Намоз namoz"_qs << u"Намоз namoz"_qs << false;
    // Digits pass through the fold as they are and do not turn a query into an Arabic one.
    QTest::newRow("Arabic-Indic digits are no letters") << u"١٢٣"_qs << u"١٢٣"_qs << false;
}

void TestGlobalSearch::arabicFold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QFETCH(bool, letters);
    QCOMPARE(SearchFold::arabicFold(text), folded);
    QCOMPARE(SearchFold::hasArabicLetters(text), letters);
}

namespace {
// Enough records that a build is far from done when it is told to stop.
QList<HiveHadith> many() {
    QList<HiveHadith> list;
    for (int i = 0; i < 2000; ++i)
        list << hadith(i, i % 3 ? u"Намоз вақти %1"_qs.arg(i) : u"Илм %1"_qs.arg(i), 236);
    return list;
}
} // namespace

void TestGlobalSearch::stoppedBuildIsNeverHandedOut() {
    const QList<HiveHadith> list = many();
    const auto fresh = CollectionSearchIndex::build(list);
    QCOMPARE(fresh->size(), int(list.size()));

    // A build told to stop gives nothing; one left alone gives the whole index.
    std::atomic<bool> stop{true};
    const auto snapshot = CollectionSearchIndex::snapshot(list);
    // The flag is already set when the build starts, so the result does not depend on how fast the
    // machine is.
    QCOMPARE(CollectionSearchIndex::build(*snapshot, &stop), nullptr);
    stop = false;
    const auto whole = CollectionSearchIndex::build(*snapshot, &stop);
    QVERIFY(whole);
    // An index built under a flag that stays false must find the same records as one built without
    // a flag.
    QCOMPARE(whole->find(u"илм"_qs), fresh->find(u"илм"_qs));

    // Builds under way are stopped before their first records, and nothing stopped is used:
    // the index asked for afterwards is built anew and whole.
    const int stoppedBefore = SearchIndexCache::stoppedBuilds();
    // Held before prepare(), so that no build can finish before cancelAll() reaches it. They are
    // let go afterwards, to leave later builds free to run.
    SearchIndexCache::holdBuilds(true);
    SearchIndexCache::prepare(list);
    SearchIndexCache::cancelAll();
    SearchIndexCache::holdBuilds(false);
    // One prepare() starts two builds, one for the Uzbek texts and one for the Arabic.
    QCOMPARE(SearchIndexCache::stoppedBuilds() - stoppedBefore, 2);
    for (const auto texts :
         {CollectionSearchIndex::Texts::uzbek, CollectionSearchIndex::Texts::arabic}) {
        // Asks for the same list whose builds were just stopped. The full size shows that no
        // partly filled index was kept for it.
        const auto index = SearchIndexCache::indexFor(list, texts);
        QVERIFY(index);
        QCOMPARE(index->size(), int(list.size()));
    }
    QCOMPARE(SearchIndexCache::indexFor(list)->find(u"илм"_qs), fresh->find(u"илм"_qs));
    GlobalSearch search(list, {}, {});
    search.updateResults(u"ilm"_qs);
    // Rounds up the third of the records that hold the word: (2000 + 2) / 3 is 667.
    QCOMPARE(search.currentResults().size(), (list.size() + 2) / 3);

    // A build that is not stopped is kept whole.
    const QList<HiveHadith> other = many();
    SearchIndexCache::prepare(other);
    QCOMPARE(SearchIndexCache::indexFor(other)->size(), int(other.size()));
    // Still 2: preparing and reading the second list stopped nothing.
    QCOMPARE(SearchIndexCache::stoppedBuilds() - stoppedBefore, 2);
}

void TestGlobalSearch::endOfTheRunStopsBuildsUnderWay() {
    const QList<HiveHadith> list = many();
    const int stoppedBefore = SearchIndexCache::stoppedBuilds();
    SearchIndexCache::holdBuilds(true);
    // The builds must be waiting before the run ends, otherwise there would be nothing to stop and
    // the count below would not move.
    SearchIndexCache::prepare(list);
    // The builds are held: had the end of the run not stopped them, it would wait here for ever.
    Shutdown::end();
    SearchIndexCache::holdBuilds(false);
    QCOMPARE(SearchIndexCache::stoppedBuilds() - stoppedBefore, 2);
    // Nothing new is started once the run is ending.
    const int indexed = SearchIndexCache::listsIndexed();
    // A new list that has no index yet, so the number of lists indexed would rise if a build were
    // still accepted.
    SearchIndexCache::prepare(many());
    QCOMPARE(SearchIndexCache::listsIndexed(), indexed);
}

// A QCoreApplication is enough here: it supplies the event loop that processEvents() turns between
// the keys.
DUSAR_TEST_MAIN(TestGlobalSearch, QCoreApplication)
#include "test_global_search.moc"
