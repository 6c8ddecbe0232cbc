#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <utility>
#include <variant>

// The non-template base of every state machine: screens connect to stateChanged() and re-render
// from the machine's state().
class BlocBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BlocBase() override;

Q_SIGNALS:
    void stateChanged();
};

// A machine whose state is changed by calling its methods. A state equal to the current one is
// not emitted, unless the machine says its states never compare equal.
template <typename State> class Cubit : public BlocBase {
public:
    explicit Cubit(State initial, QObject *parent = nullptr)
        : BlocBase(parent), _state(std::move(initial)) {}

    const State &state() const { return _state; }

protected:
    // Machines whose every emitted state counts as new override this to return false.
    virtual bool statesCompareEqual() const { return true; }

    void emitState(State next) {
        if (statesCompareEqual() && next == _state)
            return;
        _state = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    State _state;
};

// A machine driven by events. Each event starts its handler at once; a later event does not
// wait for an earlier one. Handlers that resume after a co_await must check that the machine is
// still alive (guard()), since a coroutine may outlive its object.
template <typename Event, typename State> class Bloc : public Cubit<State> {
public:
    using Cubit<State>::Cubit;

    void add(Event event) { onEvent(std::move(event)); }

protected:
    // Starts the handler for event; runs until its first suspension before add() returns.
    virtual QCoro::Task<> onEvent(Event event) = 0;

    QPointer<Bloc> guard() { return QPointer<Bloc>(this); }
};
