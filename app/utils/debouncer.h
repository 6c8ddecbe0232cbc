#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

// Holds a delay and at most one pending action. run() cancels the pending action, if any, and
// schedules the new one to run once the delay has passed; destroying the debouncer drops it.
// An action may call run() on the same debouncer again (it then schedules the next step).
class Debouncer {
public:
    explicit Debouncer(std::chrono::milliseconds delay);
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void run(std::function<void()> action);
    // Drops the pending action without running it.
    void cancel();
    bool isPending() const;
    std::chrono::milliseconds delay() const { return _delay; }

private:
    void _fire();

    std::chrono::milliseconds _delay;
    QTimer _timer;
    std::function<void()> _action;
};
