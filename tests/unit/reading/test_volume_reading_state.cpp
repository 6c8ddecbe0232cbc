/*
 * Drives VolumeReadingState through loading a volume, choosing a kitaab, filtering by a query and
 * closing. initTestCase() writes volume 236 once, and loaded() gives a test its own state filled
 * from it. Typing takes effect in three stages: the search text changes at once, then a delayed
 * step sets the highlight, and a second delayed step filters the lists. Tests count
 * redrawRequested signals to tell these stages apart, and wait kSettleMs when they must show that
 * nothing more happens. applyFilter() skips the delays, which lets the query tables check results
 * directly.
 */
#include "support/test_env.h"

#include "reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "core/wait_for.h"
#include "db/db_helper_desktop.h"

#include <QSignalSpy>
#include <QTest>

using namespace reading_fixture;

namespace {
using Ids = QList<qint64>;

// Long enough for both debounced steps (2 × 10 ms) on a loaded sanitizer build.
constexpr int kSettleMs = 150;
} // namespace

class TestVolumeReadingState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadingShowsEverythingAndSelectsTheFirstKitaab();
    void loadingFailureShowsNothingAndDoesNotRedraw_data();
    void loadingFailureShowsNothingAndDoesNotRedraw();
    void volumeWithoutKitaabsSelectsNothing();
    void selectingAKitaab();

    void filter_data();
    void filter();
    void capitalAndSmallLettersFindTheSameText_data();
    void capitalAndSmallLettersFindTheSameText();
    void queryMatchingNothingEmptiesTheListsAndKeepsTheSelection();

    void typingIsDebouncedAndSetsTheHighlight();
    void theLastQueryWins();
    void deletingTheQueryRestoresTheLists();
    void clearRestoresTheListsAndKeepsTheHighlight();
    void nothingRunsAfterClose();
    void nothingRunsAfterTheStateIsDestroyed();
    void closingBetweenTheTwoStepsDropsTheFilter();

    void derivedListsFollowTheSearch();

private:
    std::unique_ptr<VolumeReadingState> loaded();
};

// The volume is written once for the whole class. Tests that need damaged or altered data write
// volumes with other numbers, so that the rows expected of 236 hold whatever the order of tests.
void TestVolumeReadingState::initTestCase() {
    writeVolume(documents() + "/236.db");
}

// Returns only after loading has finished. A spy attached to the result therefore does not see the
// redraw of the load, and its count starts at zero. The unique_ptr also lets a test destroy the
// state early.
std::unique_ptr<VolumeReadingState> TestVolumeReadingState::loaded() {
    auto state = std::make_unique<VolumeReadingState>();
    dusar::waitFor(state->initList(236));
    return state;
}

void TestVolumeReadingState::loadingShowsEverythingAndSelectsTheFirstKitaab() {
    VolumeReadingState state;
    QSignalSpy redraws(&state, &VolumeReadingState::redrawRequested);
    QVERIFY(!state.selectedKitaab());
    dusar::waitFor(state.initList(236));

    // The spy was attached before loading, so this shows that a whole load asks for one redraw,
    // not one for each list.
    QCOMPARE(redraws.count(), 1);
    QCOMPARE(ids(state.allKitaabs()), (Ids{10, 20, 30}));
    QCOMPARE(ids(state.allBaabs()), (Ids{101, 102, 201, 301}));
    QCOMPARE(ids(state.allHadiths()), (Ids{1001, 1002, 1003, 1004, 1005, 2001, 3001, 3002}));
    QCOMPARE(state.shownKitaabs(), state.allKitaabs());
    QCOMPARE(state.shownBaabs(), state.allBaabs());
    QCOMPARE(state.shownHadiths(), state.allHadiths());
    QVERIFY(state.selectedKitaab());
    QCOMPARE(state.selectedKitaab()->id, 10);
    QCOMPARE(state.selectedPosition(), 0);
    // A missing highlight and an empty search text are different things: the first is
    // std::nullopt, the second an empty string.
    QCOMPARE(state.highlightText(), std::nullopt);
    QCOMPARE(state.searchText(), QString());
}

void TestVolumeReadingState::loadingFailureShowsNothingAndDoesNotRedraw_data() {
    QTest::addColumn<qint64>("volumeId");
    QTest::addColumn<QString>("extraSql");
    QTest::newRow("no such volume") << qint64(998) << QString();
    QTest::newRow("hadith table missing") << qint64(901) << "DROP TABLE kalvora_hadith;";
    // The only addition is a baab whose first column is NULL. That one row must fail the whole
    // load: the kitaabs, which are intact, are expected to stay empty too.
    QTest::newRow("a baab row that does not fit")
        << qint64(902) << "INSERT INTO kalvora_baab VALUES (NULL, 10, 'x', 'x', 'x', '', 9);";
}

void TestVolumeReadingState::loadingFailureShowsNothingAndDoesNotRedraw() {
    QFETCH(qint64, volumeId);
    QFETCH(QString, extraSql);
    // Volume 998 is left unwritten on purpose, since its row tests a missing file. The others
    // start as complete volumes and are then changed by the extra SQL.
    if (volumeId != 998)
        writeVolume(DbHelperDesktop::volumePath(volumeId), extraSql);

    VolumeReadingState state;
    QSignalSpy redraws(&state, &VolumeReadingState::redrawRequested);
    // The failure has to be logged as a debug message with the volume number and a reason that is
    // not empty; the test fails if it is not.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Loading volume \\d+ failed: .+"));
    dusar::waitFor(state.initList(volumeId));
    // Although nothing is redrawn, the awaited load still completes, so a caller that waits for it
    // is not left hanging.
    QCOMPARE(redraws.count(), 0);
    QVERIFY(state.allKitaabs().isEmpty());
    QVERIFY(state.shownKitaabs().isEmpty());
    QVERIFY(state.shownBaabs().isEmpty());
    QVERIFY(state.shownHadiths().isEmpty());
    QVERIFY(!state.selectedKitaab());
}

void TestVolumeReadingState::volumeWithoutKitaabsSelectsNothing() {
    writeVolume(DbHelperDesktop::volumePath(903), "DELETE FROM kalvora_kitaab;");
    VolumeReadingState state;
    QSignalSpy redraws(&state, &VolumeReadingState::redrawRequested);
    dusar::waitFor(state.initList(903));
    // Unlike a failed load, a volume without kitaabs is a successful one: it asks for a redraw and
    // keeps its 8 hadiths, and only the selection stays empty.
    QCOMPARE(redraws.count(), 1);
    QVERIFY(!state.selectedKitaab());
    QCOMPARE(state.allHadiths().size(), 8);
}

void TestVolumeReadingState::selectingAKitaab() {
    auto state = loaded();
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    // The position and the kitaab are passed separately, so the caller has to keep them in step;
    // here both come from index 2 of the shown list.
    state->selectKitaab(2, state->shownKitaabs()[2]);
    QCOMPARE(redraws.count(), 1);
    QCOMPARE(state->selectedPosition(), 2);
    QCOMPARE(state->selectedKitaab()->id, 30);
}

// The hadiths are what the query matches, and the other two columns follow from them: a kitaab or
// baab is expected when a matching hadith belongs to it. For "q" the hadiths 1002 and 2001 leave
// kitaabs 10 and 20 and baabs 101 and 201.
void TestVolumeReadingState::filter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("kitaabs");
    QTest::addColumn<Ids>("baabs");
    QTest::addColumn<Ids>("hadiths");

    // One Latin letter is turned into Cyrillic before the Uzbek text is searched.
    QTest::newRow("Latin q finds қ") << "q" << Ids{10, 20} << Ids{101, 201} << Ids{1002, 2001};
    // The hadith under kitaab_number 1 passes, but no kitaab has the id 1; baab id 0 neither.
    QTest::newRow("Latin h finds ҳ") << "h" << Ids{10} << Ids{101} << Ids{1001, 1002, 1004};
    // "sh" has to become the single letter "ш", not two letters. The result is then the same as
    // for the Cyrillic query "шукр" below.
    QTest::newRow("digraph sh") << "shukr" << Ids{10} << Ids{101, 102} << Ids{1002, 1003};
    // "e" becomes "э"; the hadith whose id_kitaab is null shows no kitaab.
    QTest::newRow("e becomes э") << "erta" << Ids{} << Ids{301} << Ids{3002};
    // "э" and "е" are read alike on both sides: a Cyrillic "е" finds "Эрта", and so does a
    // capital Latin E.
    QTest::newRow("е finds э") << u"ерта"_qs << Ids{} << Ids{301} << Ids{3002};
    QTest::newRow("capital E finds э") << "ERTA" << Ids{} << Ids{301} << Ids{3002};
    QTest::newRow("Cyrillic query") << "шукр" << Ids{10} << Ids{101, 102} << Ids{1002, 1003};
    // This row and the next expect the same hadith, so vowel signs must make no difference,
    // whether the query has them or not.
    QTest::newRow("Arabic without vowel signs")
        << u"الإيمان"_qs << Ids{10} << Ids{101} << Ids{1001};
    QTest::newRow("Arabic with vowel signs") << u"الْإِيمَانِ"_qs << Ids{10} << Ids{101} << Ids{1001};
    // The stored text is searched as it is, markup included.
    QTest::newRow("markup") << "<p>" << Ids{10, 20, 30} << Ids{101, 102, 201, 301}
                            << Ids{1001, 1002, 1003, 1004, 1005, 2001, 3001, 3002};
    QTest::newRow("nothing") << "zzzz" << Ids{} << Ids{} << Ids{};
    // An empty query is no filter at all and shows the full lists, in contrast to a query that
    // matches nothing.
    QTest::newRow("empty") << "" << Ids{10, 20, 30} << Ids{101, 102, 201, 301}
                           << Ids{1001, 1002, 1003, 1004, 1005, 2001, 3001, 3002};
}

void TestVolumeReadingState::filter() {
    QFETCH(QString, query);
    QFETCH(Ids, kitaabs);
    QFETCH(Ids, baabs);
    QFETCH(Ids, hadiths);
    auto state = loaded();
    // The filter is applied directly, without the delayed steps, so the lists can be compared
    // right after the call.
    state->applyFilter(query);
    QCOMPARE(ids(state->shownKitaabs()), kitaabs);
    QCOMPARE(ids(state->shownBaabs()), baabs);
    QCOMPARE(ids(state->shownHadiths()), hadiths);
}

void TestVolumeReadingState::capitalAndSmallLettersFindTheSameText_data() {
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<Ids>("hadiths");
    QTest::newRow("one Latin letter") << QStringList{"s", "S"} << Ids{1003, 1004, 1005, 3001};
    QTest::newRow("Latin word") << QStringList{"namoz", "NAMOZ", "Namoz", "nAmOz"} << Ids{3001};
    QTest::newRow("Cyrillic word") << QStringList{"намоз", "НАМОЗ", "Намоз"} << Ids{3001};
    QTest::newRow("capital in the text") << QStringList{"sabr", "SABR", "сабр"} << Ids{1003};
}

void TestVolumeReadingState::capitalAndSmallLettersFindTheSameText() {
    QFETCH(QStringList, queries);
    QFETCH(Ids, hadiths);
    auto state = loaded();
    for (const QString &query : queries) {
        // The same state takes one query after another, so each filter runs while the lists are
        // still narrowed by the one before and must give the same hadiths nevertheless.
        state->applyFilter(query);
        QVERIFY2(ids(state->shownHadiths()) == hadiths, qPrintable(query));
    }
}

void TestVolumeReadingState::queryMatchingNothingEmptiesTheListsAndKeepsTheSelection() {
    auto state = loaded();
    // The second kitaab is chosen because the first is selected by default; a selection that was
    // reset to the start would otherwise go unnoticed.
    state->selectKitaab(1, state->shownKitaabs()[1]);
    state->textChanged("zzzz");
    // QTRY_VERIFY runs the event loop until the condition holds or its timeout expires, which
    // gives the delayed steps a chance to fire.
    QTRY_VERIFY(state->shownHadiths().isEmpty());
    QVERIFY(state->shownKitaabs().isEmpty());
    QVERIFY(state->shownBaabs().isEmpty());
    // The selected kitaab is no longer among the shown ones, yet it and its position stay as they
    // were.
    QCOMPARE(state->selectedKitaab()->id, 20);
    QCOMPARE(state->selectedPosition(), 1);
    // The derived lists of the selected kitaab are empty too.
    QVERIFY(state->baabsOfKitaab(*state->selectedKitaab()).isEmpty());
}

void TestVolumeReadingState::typingIsDebouncedAndSetsTheHighlight() {
    auto state = loaded();
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    state->textChanged("q");
    // At once: the field and its clear button, nothing else.
    QCOMPARE(redraws.count(), 1);
    QCOMPARE(state->searchText(), QString("q"));
    QCOMPARE(state->highlightText(), std::nullopt);
    QCOMPARE(state->shownHadiths().size(), 8);

    // Then the highlight (one redraw) and the filter (one more).
    QTRY_COMPARE(redraws.count(), 3);
    QCOMPARE(state->highlightText(), std::optional<QString>("q"));
    QCOMPARE(ids(state->shownHadiths()), (Ids{1002, 2001}));
    // The count of 3 was already reached above. Waiting longer and comparing again shows that no
    // late step adds a fourth redraw.
    QTest::qWait(kSettleMs);
    QCOMPARE(redraws.count(), 3);
}

void TestVolumeReadingState::theLastQueryWins() {
    auto state = loaded();
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    const QStringList typed{"z", "zz", "zzz", "n", "na", "nam", "namo", "namoz"};
    // The loop never returns to the event loop, so no delayed step can run between two keystrokes,
    // and each new query has to replace the pending one.
    for (const QString &query : typed)
        state->textChanged(query);
    // One immediate redraw for each of the 8 keystrokes. The two delayed steps later bring the
    // total to 10, where steps run for each query would have given 24.
    QCOMPARE(redraws.count(), typed.size());
    QTRY_COMPARE(ids(state->shownHadiths()), (Ids{3001}));
    QTest::qWait(kSettleMs);
    // One highlight step and one filter step ran, both for the last query only.
    QCOMPARE(redraws.count(), typed.size() + 2);
    QCOMPARE(state->highlightText(), std::optional<QString>("namoz"));
    QCOMPARE(ids(state->shownKitaabs()), (Ids{30}));
}

void TestVolumeReadingState::deletingTheQueryRestoresTheLists() {
    auto state = loaded();
    for (const QString &query : {QString("sab"), QString("sa"), QString("s")}) {
        state->textChanged(query);
        // Waiting here lets each query filter the lists before the next one is typed; otherwise
        // only the last would take effect.
        QTRY_VERIFY(!state->isSearchPending());
    }
    // "s" matches more than the longer queries before it, so these four hadiths can only appear if
    // each filter starts from the loaded lists and not from the previous result.
    QCOMPARE(ids(state->shownHadiths()), (Ids{1003, 1004, 1005, 3001}));
    state->textChanged("");
    QTRY_COMPARE(state->shownHadiths().size(), 8);
    QCOMPARE(state->shownKitaabs(), state->allKitaabs());
    QCOMPARE(state->shownBaabs(), state->allBaabs());
}

void TestVolumeReadingState::clearRestoresTheListsAndKeepsTheHighlight() {
    auto state = loaded();
    state->textChanged("shukr");
    QTRY_COMPARE(ids(state->shownHadiths()), (Ids{1002, 1003}));
    // Attached after the search has finished, so it counts only what clear() causes.
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    state->clear();
    QCOMPARE(state->searchText(), QString());
    // The emptied search field is redrawn at once; the lists come back in a later step.
    QCOMPARE(redraws.count(), 1);
    QTRY_COMPARE(state->shownHadiths(), state->allHadiths());
    QCOMPARE(state->shownKitaabs(), state->allKitaabs());
    QCOMPARE(state->shownBaabs(), state->allBaabs());
    QCOMPARE(state->highlightText(), std::optional<QString>("shukr"));
    // Two redraws, where typing a query causes three: clearing has no highlight step, which fits
    // with the highlight still being "shukr".
    QCOMPARE(redraws.count(), 2);
}

void TestVolumeReadingState::nothingRunsAfterClose() {
    auto state = loaded();
    state->textChanged("q");
    // Attached after the typing, whose immediate redraw is therefore not counted. The delayed
    // steps for "q" are still pending when close() is called.
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    state->close();
    // Input after close() has to be ignored completely. The search text stays "q", the last value
    // set before closing, and not "namoz" or empty.
    state->textChanged("namoz");
    state->search("namoz");
    state->clear();
    QTest::qWait(kSettleMs);
    QCOMPARE(redraws.count(), 0);
    QCOMPARE(state->shownHadiths().size(), 8);
    QCOMPARE(state->highlightText(), std::nullopt);
    QCOMPARE(state->searchText(), QString("q"));
}

void TestVolumeReadingState::nothingRunsAfterTheStateIsDestroyed() {
    // Under the address sanitizer a step that ran on the destroyed state would be reported.
    auto state = loaded();
    state->textChanged("q");
    // Destroys the state while a delayed step is still pending; the wait that follows gives that
    // step the time in which it would have run.
    state.reset();
    QTest::qWait(kSettleMs);

    // A load whose screen closed before it finished leaves the state untouched.
    VolumeReadingState closed;
    QSignalSpy redraws(&closed, &VolumeReadingState::redrawRequested);
    closed.close();
    // The load is started on a state that is already closed. It must still complete, or this wait
    // would not end, but its result is dropped.
    dusar::waitFor(closed.initList(236));
    QCOMPARE(redraws.count(), 0);
    QVERIFY(closed.allHadiths().isEmpty());
}

void TestVolumeReadingState::closingBetweenTheTwoStepsDropsTheFilter() {
    auto state = loaded();
    // Connected before the closing handler below, so the spy records the highlight redraw before
    // close() is called from within the same signal.
    QSignalSpy redraws(state.get(), &VolumeReadingState::redrawRequested);
    // The second redraw is the highlight step's; the screen closes right then.
    connect(state.get(), &VolumeReadingState::redrawRequested, state.get(), [&] {
        // The highlight is still unset during the immediate redraw, so the first signal passes by
        // and only the second one closes the state.
        if (state->highlightText())
            state->close();
    });
    state->textChanged("q");
    QTRY_VERIFY(state->highlightText());
    QTest::qWait(kSettleMs);
    // The immediate redraw and the highlight step's; the filter step never came.
    QCOMPARE(redraws.count(), 2);
    // The full 8 hadiths are still shown, where a completed filter for "q" would have left 2.
    QCOMPARE(state->shownHadiths().size(), 8);
}

void TestVolumeReadingState::derivedListsFollowTheSearch() {
    auto state = loaded();
    // These are copies, so they remain usable as arguments after the filter has replaced the shown
    // lists.
    const KitaabModel iymon = state->allKitaabs()[0];
    const KitaabModel namoz = state->allKitaabs()[2];
    const KalvoraBaabModel haya = state->allBaabs()[0];
    const KalvoraBaabModel namozBaab = state->allBaabs()[3];

    QCOMPARE(ids(state->baabsOfKitaab(iymon)), (Ids{101, 102}));
    QCOMPARE(state->baabCountOfKitaab(iymon), 2);
    QCOMPARE(ids(state->hadithsOfKitaab(iymon)), (Ids{1001, 1002, 1003, 1005}));
    // By kitaab_number (1), not by id (10).
    QCOMPARE(ids(state->directHadithsOfKitaab(iymon)), (Ids{1004}));
    // The baab and the kitaab must both fit: "haya" gives two hadiths with its own kitaab and,
    // further down, none with another one.
    QCOMPARE(ids(state->hadithsOfBaab(haya, iymon)), (Ids{1001, 1002}));
    // 3002 has no kitaab, so it is no hadith of kitaab 30's baab.
    QCOMPARE(ids(state->hadithsOfBaab(namozBaab, namoz)), (Ids{3001}));
    QVERIFY(state->hadithsOfBaab(haya, namoz).isEmpty());
    QVERIFY(state->directHadithsOfKitaab(namoz).isEmpty());

    // The same questions are asked again under a filter. The answers now come from the shown
    // hadiths and baabs, so 1001 and 1005 drop out and the other kitaab's baab count falls to 0.
    state->applyFilter("shukr");
    QCOMPARE(ids(state->baabsOfKitaab(iymon)), (Ids{101, 102}));
    QCOMPARE(ids(state->hadithsOfKitaab(iymon)), (Ids{1002, 1003}));
    QCOMPARE(ids(state->hadithsOfBaab(haya, iymon)), (Ids{1002}));
    QVERIFY(state->directHadithsOfKitaab(iymon).isEmpty());
    QCOMPARE(state->baabCountOfKitaab(namoz), 0);

    state->applyFilter("kitob");
    // A hadith attached directly to the kitaab stays listed even when none of the kitaab's baabs
    // is shown.
    QCOMPARE(ids(state->directHadithsOfKitaab(iymon)), (Ids{1004}));
    QVERIFY(state->baabsOfKitaab(iymon).isEmpty());
}

// No window is needed, but the delayed steps and the QTRY macros depend on an event loop, which
// needs an application object.
DUSAR_TEST_MAIN(TestVolumeReadingState, QCoreApplication)
#include "test_volume_reading_state.moc"
