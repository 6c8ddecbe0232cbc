#include "utils/debouncer.h"

#include <utility>

Debouncer::Debouncer(std::chrono::milliseconds delay) : _delay(delay) {
    _timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % late or early; the delay is short enough that precision
    // costs nothing and keeps "the last edit wins" tied to the stated delay.
    _timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { _fire(); });
}

Debouncer::~Debouncer() = default;

void Debouncer::run(std::function<void()> action) {
    _timer.stop();
    _action = std::move(action);
    _timer.start(_delay);
}

void Debouncer::cancel() {
    _timer.stop();
    _action = nullptr;
}

bool Debouncer::isPending() const {
    return _timer.isActive();
}

void Debouncer::_fire() {
    // Taken out first: the action may schedule the next one on this debouncer.
    std::function<void()> action = std::exchange(_action, nullptr);
    if (action)
        action();
}
