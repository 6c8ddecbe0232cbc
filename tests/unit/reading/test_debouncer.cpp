/*
 * Checks that a debouncer runs only the latest action given to it, once, after its delay, and that
 * cancelling or destroying it drops the action. The tests wait on the event loop with short real
 * delays.
 */
#include "support/test_env.h"

#include "utils/debouncer.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestDebouncer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsTheActionOnceAfterTheDelay();
    void aNewActionCancelsThePendingOne();
    void anActionMayScheduleTheNextOne();
    void cancelAndDestructionDropThePendingAction();
};

void TestDebouncer::runsTheActionOnceAfterTheDelay() {
    Debouncer debouncer(30ms);
    QCOMPARE(debouncer.delay(), 30ms);
    int runs = 0;
    QElapsedTimer clock;
    qint64 ranAfter = -1;
    clock.start();
    debouncer.run([&] {
        ++runs;
        ranAfter = clock.elapsed();
    });
    QVERIFY(debouncer.isPending());
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    // elapsed() counts whole milliseconds, so a run just short of 30 ms reads as 29 and passes.
    QVERIFY2(ranAfter >= 29, qPrintable(QString::number(ranAfter)));
    QVERIFY(!debouncer.isPending());
    // Twice the delay, long enough for a repeating timer to show a second run.
    QTest::qWait(60);
    QCOMPARE(runs, 1);
}

void TestDebouncer::aNewActionCancelsThePendingOne() {
    Debouncer debouncer(10ms);
    QStringList ran;
    // Control does not return to the event loop between these calls, so neither "a" nor "b" can
    // fire first.
    for (const QString &name : {QString("a"), QString("b"), QString("c")})
        debouncer.run([&ran, name] { ran << name; });
    QTRY_COMPARE(ran, QStringList{"c"});
    QTest::qWait(40);
    QCOMPARE(ran, QStringList{"c"});
}

void TestDebouncer::anActionMayScheduleTheNextOne() {
    Debouncer debouncer(10ms);
    QStringList ran;
    debouncer.run([&] {
        ran << "first";
        // Scheduled while the first action is still running; clearing the pending action after the
        // call would lose it.
        debouncer.run([&] { ran << "second"; });
    });
    QTRY_COMPARE(ran, (QStringList{"first", "second"}));
}

void TestDebouncer::cancelAndDestructionDropThePendingAction() {
    int runs = 0;
    Debouncer debouncer(10ms);
    debouncer.run([&] { ++runs; });
    debouncer.cancel();
    QVERIFY(!debouncer.isPending());

    auto owned = std::make_unique<Debouncer>(10ms);
    owned->run([&] { ++runs; });
    owned.reset();
    QTest::qWait(60);
    QCOMPARE(runs, 0);
}

DUSAR_TEST_MAIN(TestDebouncer, QCoreApplication)
#include "test_debouncer.moc"
