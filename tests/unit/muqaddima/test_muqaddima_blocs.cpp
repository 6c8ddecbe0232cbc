/*
 * Sends events to the machines behind the introduction screens and compares the states they emit,
 * in order. A load is expected to give a loading state and then a loaded or an error state, and
 * StateLog is attached before the first event so that neither is missed. What is read comes from a
 * database written into a temporary assets folder, from a reader passed to the machine where
 * timing or errors matter, or from a volume file opened through DbHelperDesktop. The assets folder
 * and the open volume are shared by the process, so a test sets them up before it adds its event.
 */
#include "support/test_env.h"

#include "muqaddima_fixture.h"

#include "blocs/book_muqaddima/book_muqaddima_bloc.h"
#include "blocs/muqaddima/muqaddima_bloc.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "blocs/taqriz/taqriz_bloc.h"
#include "db/db_helper_desktop.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace muqaddima_fixture;
using namespace std::chrono_literals;

namespace {
// Every state a machine emits, in order.
template <typename Machine> class StateLog {
public:
    using State = std::decay_t<decltype(std::declval<Machine>().state())>;
    // Each signal adds a copy of the state the machine has at that moment. The connection holds
    // the address of this log, so the log must stay where it was built; a copy would not receive
    // later states.
    explicit StateLog(Machine &machine) {
        QObject::connect(&machine, &BlocBase::stateChanged, &machine,
                         [this, &machine] { states.push_back(machine.state()); });
    }
    std::vector<State> states;
};

// The second section has no title, so the comparisons also cover a NULL in the title column.
const QList<Section> kSections = {
    {u"Нашр ҳақида"_qs, u"<p>Биринчи</p>"_qs},
    {std::nullopt, u"<p>Сарлавҳасиз</p>"_qs},
    {u"Миннатдорчилик"_qs, u"<p>Учинчи</p>"_qs},
};
const QList<Review> kReviews = {
    {u"تقريظ"_qs, u"Профессорнинг тақризи"_qs, u"<p>Тақриз матни</p>"_qs},
    {std::nullopt, std::nullopt, std::nullopt},
};

// Gives the records a read should return, in the order of the sections. The ids written to the
// table are not part of a record.
QList<Muqaddima> asRecords(const QList<Section> &sections) {
    QList<Muqaddima> out;
    for (const Section &section : sections)
        out.append(Muqaddima{section.title, section.content});
    return out;
}

// The text that reading the open volume's introduction throws right now.
QString currentReadFailure() {
    // Makes the same read as the machine and takes its error text, so the tests need not spell out
    // a database message. An empty result means that the read succeeded.
    try {
        DbHelperDesktop::getBookMuqaddima();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
} // namespace

class TestMuqaddimaBlocs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void introductionIsReadFromTheAssets();
    void reviewsAreReadFromTheAssets();
    void missingIntroductionDatabaseLoadsEmptyLists();
    void introductionReadThatThrowsGivesItsText();
    void reviewsReadThatThrowsGivesItsText();
    void overlappingLoadsEachEndInTheOrderTheyFinish();
    void machineDestroyedDuringARead();
    void toggleEmitsEveryEvent();
    void volumeIntroduction_data();
    void volumeIntroduction();
    void volumeIntroductionFollowsTheOpenVolume();
};

void TestMuqaddimaBlocs::introductionIsReadFromTheAssets() {
    // Has to live until the reads are done: its destructor puts the previous assets folder back.
    AssetsRoot assets;
    assets.writeIntroduction(kSections, kReviews);
    MuqaddimaBloc bloc;
    QVERIFY(std::holds_alternative<MuqaddimaInitial>(bloc.state()));
    StateLog log(bloc);
    bloc.add(GetMuqaddimaEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(log.states[0]));
    QCOMPARE(std::get<LoadedMuqaddimaState>(log.states[1]).muqaddima, asRecords(kSections));

    // The same content again is still a new state, and the read is made again.
    assets.writeIntroduction(kSections.mid(0, 1), {});
    // The database now holds a single section. Getting one record where the first load gave three
    // shows that the machine did not keep its earlier result.
    bloc.add(GetMuqaddimaEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(4));
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(log.states[2]));
    QCOMPARE(std::get<LoadedMuqaddimaState>(log.states[3]).muqaddima,
             asRecords(kSections.mid(0, 1)));
}

void TestMuqaddimaBlocs::reviewsAreReadFromTheAssets() {
    AssetsRoot assets;
    assets.writeIntroduction(kSections, kReviews);
    TaqrizBloc bloc;
    QVERIFY(std::holds_alternative<TaqrizInitial>(bloc.state()));
    StateLog log(bloc);
    bloc.add(GetTaqrizEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingTaqrizState>(log.states[0]));
    const auto &reviews = std::get<LoadedTaqrizState>(log.states[1]).taqriz;
    QCOMPARE(reviews.size(), 2);
    QCOMPARE(reviews[0].uzTitle, kReviews[0].title);
    QCOMPARE(reviews[0].content, kReviews[0].content);
    // A NULL title must stay without a value and not turn into an empty text.
    QCOMPARE(reviews[1].uzTitle, std::nullopt);
}

void TestMuqaddimaBlocs::missingIntroductionDatabaseLoadsEmptyLists() {
    // No database is written, so the file is missing. Both machines are expected to log the error
    // and still end in a loaded state with an empty list, not in the error state.
    AssetsRoot assets;
    MuqaddimaBloc muqaddima;
    TaqrizBloc taqriz;
    StateLog muqaddimaLog(muqaddima);
    StateLog taqrizLog(taqriz);
    // An expected message is used up by one match, so each machine needs its own, announced before
    // its event. A message that never comes fails the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    muqaddima.add(GetMuqaddimaEvent{});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    taqriz.add(GetTaqrizEvent{});
    QTRY_COMPARE(muqaddimaLog.states.size(), std::size_t(2));
    QTRY_COMPARE(taqrizLog.states.size(), std::size_t(2));
    QVERIFY(std::get<LoadedMuqaddimaState>(muqaddimaLog.states[1]).muqaddima.isEmpty());
    QVERIFY(std::get<LoadedTaqrizState>(taqrizLog.states[1]).taqriz.isEmpty());
}

void TestMuqaddimaBlocs::introductionReadThatThrowsGivesItsText() {
    MuqaddimaBloc bloc([]() -> QCoro::Task<QList<Muqaddima>> {
        // The wait makes the exception come out of a resumed coroutine, after add() has returned.
        // The reviews test below throws before any wait instead.
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("disk I/O error");
    });
    StateLog log(bloc);
    QTest::ignoreMessage(QtDebugMsg, "disk I/O error");
    bloc.add(GetMuqaddimaEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(log.states[0]));
    QCOMPARE(std::get<ErrorMuqaddimaState>(log.states[1]).message, QString("disk I/O error"));
}

void TestMuqaddimaBlocs::reviewsReadThatThrowsGivesItsText() {
    TaqrizBloc bloc([]() -> QCoro::Task<QList<TaqrizModel>> {
        throw std::runtime_error("out of memory");
        // Never reached, but its presence makes the lambda a coroutine. The exception is then kept
        // in the task and thrown where the task is awaited, not at the call itself.
        co_return {};
    });
    StateLog log(bloc);
    QTest::ignoreMessage(QtDebugMsg, "out of memory");
    bloc.add(GetTaqrizEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingTaqrizState>(log.states[0]));
    QCOMPARE(std::get<ErrorTaqrizState>(log.states[1]).message, QString("out of memory"));
}

void TestMuqaddimaBlocs::overlappingLoadsEachEndInTheOrderTheyFinish() {
    // The first read is slower than the second one, started while the first is under way.
    int calls = 0;
    MuqaddimaBloc bloc([&calls]() -> QCoro::Task<QList<Muqaddima>> {
        // The number is taken before the wait: when the first read resumes, calls is already 2.
        const int call = ++calls;
        co_await QCoro::sleepFor(call == 1 ? 80ms : 10ms);
        co_return QList<Muqaddima>{Muqaddima{QString::number(call), QString()}};
    });
    StateLog log(bloc);
    bloc.add(GetMuqaddimaEvent{});
    bloc.add(GetMuqaddimaEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(4));
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(log.states[0]));
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(log.states[1]));
    // Read 2 waits 10 ms and ends first, read 1 waits 80 ms and ends last. Each result is emitted
    // when it arrives, so the machine is left with that of the read started first.
    QCOMPARE(std::get<LoadedMuqaddimaState>(log.states[2]).muqaddima.first().uzTitle,
             std::optional<QString>("2"));
    QCOMPARE(std::get<LoadedMuqaddimaState>(log.states[3]).muqaddima.first().uzTitle,
             std::optional<QString>("1"));
    QCOMPARE(std::get<LoadedMuqaddimaState>(bloc.state()).muqaddima.first().uzTitle,
             std::optional<QString>("1"));
}

void TestMuqaddimaBlocs::machineDestroyedDuringARead() {
    bool finished = false;
    auto *bloc = new MuqaddimaBloc([&finished]() -> QCoro::Task<QList<Muqaddima>> {
        co_await QCoro::sleepFor(20ms);
        finished = true;
        co_return QList<Muqaddima>{};
    });
    bloc->add(GetMuqaddimaEvent{});
    // No event loop has run yet: the loading state is set inside add(), and the read is now in its
    // wait.
    QVERIFY(std::holds_alternative<LoadingMuqaddimaState>(bloc->state()));
    delete bloc;
    // The read ends after its machine is gone; nothing may touch the machine then.
    QTRY_VERIFY(finished);
    // The flag is set before the read returns, so what follows in the machine's handler may still
    // have to run. The pause leaves time for that.
    QTest::qWait(5);
}

void TestMuqaddimaBlocs::toggleEmitsEveryEvent() {
    MuqaddimaTaqrizBloc bloc;
    QVERIFY(std::holds_alternative<MuqaddimaTaqrizInitial>(bloc.state()));
    StateLog log(bloc);
    bloc.add(ShowMuqaddimaEvent{});
    bloc.add(ShowMuqaddimaEvent{});
    bloc.add(ShowTaqrizEvent{});
    bloc.add(ShowTaqrizEvent{});
    bloc.add(ShowMuqaddimaEvent{});
    // Compared without waiting: the states are emitted inside add(). Five events give five states,
    // so showing what is already shown is not dropped as a repeat.
    QCOMPARE(log.states, (std::vector<MuqaddimaTaqrizState>{
                             ShowMuqaddimaState{}, ShowMuqaddimaState{}, ShowTaqrizState{},
                             ShowTaqrizState{}, ShowMuqaddimaState{}}));
}

void TestMuqaddimaBlocs::volumeIntroduction_data() {
    QTest::addColumn<QString>("extraSql");
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<int>("loaded"); // sections loaded, or -1 for the error state

    QTest::newRow("sections in stored order") << QString() << true << 3;
    QTest::newRow("empty table") << QString("DELETE FROM kalvora_muqaddima") << true << 0;
    QTest::newRow("no introduction table") << QString() << false << -1;
    // One unusable row is enough to lose the whole load: the three good sections before it are not
    // shown, and the error state follows.
    QTest::newRow("section without content")
        << QString("INSERT INTO kalvora_muqaddima VALUES (9, 'x', NULL)") << true << -1;
    // SQLite keeps a text that does not look like a number as text even in an INTEGER column, so
    // the insert succeeds and only the reading fails.
    QTest::newRow("id that is text")
        << QString("INSERT INTO kalvora_muqaddima VALUES ('nine', 'x', 'y')") << true << -1;
}

void TestMuqaddimaBlocs::volumeIntroduction() {
    QFETCH(QString, extraSql);
    QFETCH(bool, withTable);
    QFETCH(int, loaded);

    QTemporaryDir dir;
    const QString path = dir.filePath("236.db");
    writeVolume(path, withTable ? std::optional(kSections) : std::nullopt);
    if (!extraSql.isEmpty()) {
        // This connection lives only inside the block, so the change is complete and the file is
        // closed before the volume is opened.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec(extraSql.toStdString());
    }
    DbHelperDesktop::openVolumeFile(path);

    BookMuqaddimaBloc bloc;
    QVERIFY(std::holds_alternative<BookMuqaddimaInitial>(bloc.state()));
    StateLog log(bloc);
    // Taken while the volume is already open and before the event, because the expected log
    // message has to be announced before the machine makes its own read.
    const QString failure = currentReadFailure();
    if (loaded < 0) {
        QVERIFY(!failure.isEmpty());
        QTest::ignoreMessage(QtDebugMsg, failure.toUtf8().constData());
    }
    bloc.add(GetBookMuqaddimaEvent{});
    QTRY_COMPARE(log.states.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<LoadingBookMuqaddimaState>(log.states[0]));
    if (loaded < 0) {
        // The message is the error's own text, unconverted.
        QCOMPARE(std::get<ErrorBookMuqaddimaState>(log.states[1]).message, failure);
    } else {
        const auto &sections = std::get<LoadedBookMuqaddimaState>(log.states[1]).muqaddima;
        // mid(0, 3) gives all the sections and mid(0, 0) an empty list, so one comparison serves
        // the full and the empty table.
        QCOMPARE(sections, asRecords(kSections.mid(0, loaded)));
    }
}

void TestMuqaddimaBlocs::volumeIntroductionFollowsTheOpenVolume() {
    QTemporaryDir dir;
    writeVolume(dir.filePath("236.db"), kSections);
    // mid(2) leaves only the third section. The volumes hold 3 sections and 1, so the loaded list
    // tells which of them was read.
    writeVolume(dir.filePath("365.db"), kSections.mid(2));
    DbHelperDesktop::openVolumeFile(dir.filePath("236.db"));
    BookMuqaddimaBloc bloc;
    StateLog log(bloc);
    bloc.add(GetBookMuqaddimaEvent{});
    // Read straight after add(), without waiting: the volume's introduction is loaded before add()
    // returns.
    QCOMPARE(std::get<LoadedBookMuqaddimaState>(bloc.state()).muqaddima.size(), 3);
    // Another volume opened since: the next read is of that one.
    DbHelperDesktop::openVolumeFile(dir.filePath("365.db"));
    bloc.add(GetBookMuqaddimaEvent{});
    // Two states for each of the two loads. The same machine serves both volumes, so it must look
    // up the open volume at each event and not when it is built.
    QTRY_COMPARE(log.states.size(), std::size_t(4));
    QCOMPARE(std::get<LoadedBookMuqaddimaState>(log.states[3]).muqaddima,
             asRecords(kSections.mid(2)));
}

DUSAR_TEST_MAIN(TestMuqaddimaBlocs, QCoreApplication)
#include "test_muqaddima_blocs.moc"
