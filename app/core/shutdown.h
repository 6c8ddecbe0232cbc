#pragma once

#include <QObject>

// The end of the run. When the event loop has quit, work still in flight (network replies,
// secret-store requests) is ended so that the coroutines waiting on it finish and free their
// frames before the process exits: ending() is emitted, and the event loop is run until every
// InFlight mark is gone (or a short limit passes).
class Shutdown : public QObject {
    Q_OBJECT
public:
    static Shutdown &instance();

    // True once the end of the run has begun: new work is refused at once.
    static bool isEnding();
    // Begins the end now (also done when the application's event loop quits).
    static void end();
    static int inFlight();

    // Marks one piece of work in flight for its lifetime.
    class InFlight {
    public:
        InFlight();
        ~InFlight();
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;
    };

Q_SIGNALS:
    // Every waiter on outside work stops waiting and fails (or finishes) at once.
    void ending();

private:
    Shutdown();
};

// A one-shot wake-up for a coroutine that waits on either of two signals.
class Wake : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void fire() { Q_EMIT woken(); }
Q_SIGNALS:
    void woken();
};
