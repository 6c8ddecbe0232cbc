/*
 * Sends events to the sub-books, chapters and hadith blocs and checks which states they emit, and
 * in what order. The blocs are given no volume: they read the one that DbHelperDesktop has open,
 * so a test writes and opens its volume first. StateLog keeps a copy of the state at each change
 * signal. The chapters and hadith tests wait for the expected number of states, while the
 * sub-books test looks at the log straight after adding its events.
 */
#include "support/test_env.h"

#include "reading_fixture.h"

#include "blocs/chapters/chapters_bloc.h"
#include "blocs/hadiths/hadith_bloc.h"
#include "blocs/sub_books/sub_books_bloc.h"
#include "core/wait_for.h"
#include "db/db_helper_desktop.h"

#include <QSignalSpy>
#include <QTest>

using namespace reading_fixture;

namespace {
// Every state a machine emits, in order.
template <typename Machine> class StateLog {
public:
    using State = std::decay_t<decltype(std::declval<Machine>().state())>;
    // The state is copied while the signal is being delivered, because a bloc keeps just its
    // current state and the loading step would be gone by the time a test looks. The lambda
    // captures this, so the log has to stay in place for as long as the machine emits.
    explicit StateLog(Machine &machine) : _spy(&machine, &BlocBase::stateChanged) {
        QObject::connect(&machine, &BlocBase::stateChanged, &machine,
                         [this, &machine] { states.push_back(machine.state()); });
    }
    std::vector<State> states;
    // Counted by the spy, independently of the recorded states. The underscore avoids Qt's signals
    // keyword, which is a macro.
    int signals_() const { return int(_spy.count()); }

private:
    QSignalSpy _spy;
};

// Writes the file before opening it and blocks until the opening is done, since a bloc reads from
// whatever volume is open at that moment.
void openFixture() {
    writeVolume(documents() + "/365.db");
    dusar::waitFor(DbHelperDesktop::openBbById(365));
}

void closeVolume() {
    // Has to be announced before the close. Qt Test also fails the test if the message never
    // comes.
    QTest::ignoreMessage(QtDebugMsg, "Database connection closed.");
    dusar::waitFor(DbHelperDesktop::closeDatabase());
}

// std::get throws if the state is not the loaded one, so a failed read cannot pass for an empty
// list.
QList<qint64> hadithIds(const HadithState &state) {
    return ids(std::get<LoadedHadithState>(state).hadiths);
}
} // namespace

class TestReadingBlocs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subBooksReadsNothingAndEndsInError();
    void chaptersReadsEveryBaabOfTheOpenVolume();
    void chaptersTurnsAFailedReadIntoError();
    void allHadiths();
    void hadithsByChapter_data();
    void hadithsByChapter();
    void hadithsTurnAFailedReadIntoError();
};

// No volume is opened here and nothing is waited for: both states must be out when add() returns.
// The second event has to run the full pair again, which makes four signals.
void TestReadingBlocs::subBooksReadsNothingAndEndsInError() {
    SubBooksBloc bloc;
    QVERIFY(std::holds_alternative<SubBooksInitial>(bloc.state()));
    StateLog log(bloc);
    bloc.add(GetSubBooksEvent{});
    bloc.add(GetSubBooksEvent{});
    QCOMPARE(log.signals_(), 4);
    QCOMPARE(log.states,
             (std::vector<SubBooksState>{LoadingSubBooksState{}, ErrorSubBooksState{},
                                         LoadingSubBooksState{}, ErrorSubBooksState{}}));
}

void TestReadingBlocs::chaptersReadsEveryBaabOfTheOpenVolume() {
    openFixture();
    ChaptersBloc bloc;
    QVERIFY(std::holds_alternative<ChaptersInitial>(bloc.state()));
    StateLog log(bloc);
    bloc.add(GetChaptersEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingChaptersState>(log.states[0]));
    const auto &loaded = std::get<LoadedChaptersState>(log.states[1]);
    QCOMPARE(ids(loaded.baabs), (QList<qint64>{101, 102, 201, 301}));
    // Besides the ids, the whole rows and their order must equal a direct read of the same volume.
    QCOMPARE(loaded.baabs, DbHelperDesktop::getSections());
}

void TestReadingBlocs::chaptersTurnsAFailedReadIntoError() {
    openFixture();
    // Opening first and closing again leaves no open volume and guarantees the closing message
    // that closeVolume() expects.
    closeVolume();
    ChaptersBloc bloc;
    StateLog log(bloc);
    bloc.add(GetChaptersEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingChaptersState>(log.states[0]));
    QVERIFY(std::holds_alternative<ErrorChaptersState>(log.states[1]));

    // A volume opened later is read by the next event.
    openFixture();
    // The same bloc must recover from its error: this event adds states 2 and 3, loading and
    // loaded.
    bloc.add(GetChaptersEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(4));
    QVERIFY(std::holds_alternative<LoadedChaptersState>(log.states[3]));
}

void TestReadingBlocs::allHadiths() {
    openFixture();
    HadithBloc bloc;
    QVERIFY(std::holds_alternative<InitialHadithState>(bloc.state()));
    StateLog log(bloc);
    bloc.add(GetAllHadiths{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingHadithState>(log.states[0]));
    QCOMPARE(hadithIds(log.states[1]),
             (QList<qint64>{1001, 1002, 1003, 1004, 1005, 2001, 3001, 3002}));
}

// Both ids must match the stored values. Hadiths without a baab are asked for with baab 0, and the
// book id is compared as stored: 10 finds 1005, which is stored under the kitaab's id, and 1 finds
// 1004, stored under its number. A pair that fits no hadith gives an empty list.
void TestReadingBlocs::hadithsByChapter_data() {
    QTest::addColumn<qint64>("bookId");
    QTest::addColumn<qint64>("chapterId");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("a baab") << qint64(10) << qint64(101) << QList<qint64>{1001, 1002};
    QTest::newRow("null id_kitaab is left out") << qint64(30) << qint64(301) << QList<qint64>{3001};
    QTest::newRow("baab 0 of a kitaab id") << qint64(10) << qint64(0) << QList<qint64>{1005};
    QTest::newRow("baab 0 of a kitaab number") << qint64(1) << qint64(0) << QList<qint64>{1004};
    QTest::newRow("baab of another kitaab") << qint64(20) << qint64(101) << QList<qint64>{};
    QTest::newRow("no hadith has the book id") << qint64(777) << qint64(101) << QList<qint64>{};
}

void TestReadingBlocs::hadithsByChapter() {
    QFETCH(qint64, bookId);
    QFETCH(qint64, chapterId);
    QFETCH(QList<qint64>, expected);
    openFixture();
    HadithBloc bloc;
    StateLog log(bloc);
    bloc.add(GetHadithsByChapter{bookId, chapterId});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingHadithState>(log.states[0]));
    // Rows that expect nothing must also end in the loaded state: finding no hadith is not an
    // error.
    QVERIFY(std::holds_alternative<LoadedHadithState>(log.states[1]));
    QCOMPARE(hadithIds(log.states[1]), expected);
}

// The volume opens normally and just lacks its hadith table, so the failure comes from the reads.
// Both events are added without waiting in between, yet their states must not mix: the first error
// comes before the second loading.
void TestReadingBlocs::hadithsTurnAFailedReadIntoError() {
    writeVolume(documents() + "/366.db", "DROP TABLE kalvora_hadith;");
    dusar::waitFor(DbHelperDesktop::openBbById(366));
    HadithBloc bloc;
    StateLog log(bloc);
    bloc.add(GetAllHadiths{});
    bloc.add(GetHadithsByChapter{10, 101});
    QTRY_COMPARE(log.states.size(), std::size_t(4));
    QCOMPARE(log.states, (std::vector<HadithState>{LoadingHadithState{}, ErrorHadithState{},
                                                   LoadingHadithState{}, ErrorHadithState{}}));
}

DUSAR_TEST_MAIN(TestReadingBlocs, QCoreApplication)
#include "test_reading_blocs.moc"
