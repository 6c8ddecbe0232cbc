/*
 * Lets pending work finish before the application quits. InFlight objects count running work;
 * end() announces the ending once, then pumps events until the count is zero or 3000 ms have
 * passed.
 */
#include "core/shutdown.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
bool g_ending = false;
int g_inFlight = 0;
constexpr int kSettleLimitMs = 3000;
} // namespace

Shutdown::Shutdown() {
    // Without an application object at first use, nothing connects end() to the quit.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [] { end(); });
}

Shutdown &Shutdown::instance() {
    static Shutdown shutdown;
    return shutdown;
}

bool Shutdown::isEnding() {
    return g_ending;
}

int Shutdown::inFlight() {
    return g_inFlight;
}

void Shutdown::end() {
    if (g_ending)
        return;
    g_ending = true;
    Q_EMIT instance().ending();
    // The waiters resume from the event loop; run it until they are all done.
    QElapsedTimer clock;
    clock.start();
    while (g_inFlight > 0 && clock.elapsed() < kSettleLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Deferred deletions are sent explicitly, as processEvents alone may leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Shutdown::InFlight::InFlight() {
    // Makes sure the aboutToQuit connection is attempted before work is counted.
    instance();
    ++g_inFlight;
}

Shutdown::InFlight::~InFlight() {
    --g_inFlight;
}
