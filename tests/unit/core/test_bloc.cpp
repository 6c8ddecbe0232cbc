/*
 * Drives small state machines built on Cubit and Bloc, and a registry that makes objects on
 * demand. A new state is announced through stateChanged, unless the machine finds it equal to the
 * current one. Events go to coroutine handlers that may overlap, so the slots check the order of
 * states and what happens when a machine is deleted during a wait. The counters of finished
 * handlers and created objects are shared by the whole process, so a slot sets its counter to zero
 * before using it.
 */
#include "support/test_env.h"

#include "core/bloc.h"
#include "core/bloc_registry.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
struct Counter {
    int value = 0;
    bool operator==(const Counter &) const = default;
};

class CounterCubit : public Cubit<Counter> {
public:
    CounterCubit() : Cubit(Counter{}) {}
    void set(int v) { emitState(Counter{v}); }
};

class AlwaysNewCubit : public Cubit<Counter> {
public:
    AlwaysNewCubit() : Cubit(Counter{}) {}
    void set(int v) { emitState(Counter{v}); }

protected:
    // Overrides the comparison that emitState relies on, so a repeated value is announced although
    // Counter's own operator== calls it equal.
    bool statesCompareEqual() const override { return false; }
};

struct Slow {
    int delayMs;
    int value;
};
struct Fast {
    int value;
};
using TestEvent = std::variant<Slow, Fast>;

// Each event's handler sets the state after its own delay.
class DelayBloc : public Bloc<TestEvent, Counter> {
public:
    DelayBloc() : Bloc(Counter{}) {}
    static inline int handlersFinished = 0;

protected:
    QCoro::Task<> onEvent(TestEvent event) override {
        // The guard must be taken before the first suspension, while the machine surely exists.
        // After co_await the machine may be gone, so the guard is tested before any member is
        // touched. The event is a by-value parameter kept in the coroutine frame, which keeps the
        // slow pointer valid across the wait.
        auto self = guard();
        if (auto *slow = std::get_if<Slow>(&event)) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(slow->delayMs);
            co_await timer;
            if (!self)
                co_return;
            emitState(Counter{slow->value});
        } else {
            emitState(Counter{std::get<Fast>(event).value});
        }
        // The counter is static so that it can be read after the machine is deleted. The early
        // return above skips it.
        ++handlersFinished;
    }
};

int created = 0;
class Tracked : public QObject {
public:
    Tracked() { ++created; }
};
} // namespace

class TestBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equalStatesAreNotEmitted();
    void machinesMayDeclareEveryStateNew();
    void laterEventsDoNotWaitForEarlierOnes();
    void aDestroyedMachineIsNotTouchedOnResumption();
    void registryCreatesEachMachineOnceOnFirstLookup();
};

void TestBloc::equalStatesAreNotEmitted() {
    CounterCubit cubit;
    QSignalSpy spy(&cubit, &BlocBase::stateChanged);
    // The machine starts at 0, so setting 0 is no change. Of the two calls with 1 only the first
    // is announced.
    cubit.set(0);
    QCOMPARE(spy.count(), 0);
    cubit.set(1);
    cubit.set(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(cubit.state().value, 1);
}

void TestBloc::machinesMayDeclareEveryStateNew() {
    AlwaysNewCubit cubit;
    QSignalSpy spy(&cubit, &BlocBase::stateChanged);
    cubit.set(0);
    cubit.set(0);
    QCOMPARE(spy.count(), 2);
}

void TestBloc::laterEventsDoNotWaitForEarlierOnes() {
    DelayBloc bloc;
    QList<int> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen << bloc.state().value; });
    bloc.add(Slow{50, 1});
    bloc.add(Fast{2});
    // The fast handler never suspends, so its state is set before add() returns. The slow one
    // needs the event loop, which has not run yet; QTRY_COMPARE runs it until the 50 ms timer adds
    // the 1.
    QCOMPARE(seen, QList<int>{2});
    QTRY_COMPARE(seen, (QList<int>{2, 1}));
}

void TestBloc::aDestroyedMachineIsNotTouchedOnResumption() {
    DelayBloc::handlersFinished = 0;
    auto *bloc = new DelayBloc;
    bloc->add(Slow{20, 5});
    delete bloc;
    // The wait runs the event loop well past the 20 ms timer, so a handler that ignored its guard
    // would have time to resume and be counted.
    QTest::qWait(80);
    QCOMPARE(DelayBloc::handlersFinished, 0);
}

void TestBloc::registryCreatesEachMachineOnceOnFirstLookup() {
    created = 0;
    BlocRegistry registry;
    registry.provide<Tracked>([] { return new Tracked; });
    registry.provide<CounterCubit>([] { return new CounterCubit; });
    QCOMPARE(created, 0);
    QVERIFY(!registry.created<Tracked>());
    Tracked *first = registry.get<Tracked>();
    QCOMPARE(registry.get<Tracked>(), first);
    QCOMPARE(created, 1);
    QVERIFY(!registry.created<CounterCubit>());
    // AlwaysNewCubit was never provided, and a lookup without a factory throws instead of
    // returning null.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.get<AlwaysNewCubit>());
}

DUSAR_TEST_MAIN(TestBloc, QCoreApplication)
#include "test_bloc.moc"
