#pragma once

#include "core/shutdown.h"

#include <QObject>
#include <QThread>

#include <coroutine>
#include <optional>

#ifdef Q_OS_LINUX
#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace dusar {

// co_await startAndAwait(thread): starts a worker thread that has not been started yet and
// resumes the awaiting coroutine on its own thread's event loop once the worker has ended.
//
// The end is listened for before the worker starts, so a worker that ends at once is never
// missed (waiting on a running thread first checks whether it has ended and only then listens,
// and an end between the two is lost: the coroutine would wait for ever).
//
// The worker counts as work in flight until the coroutine has resumed: the end of the run waits
// for it, so a worker still busy when the event loop quits (a box write) finishes and its
// coroutine goes on and frees its frame instead of being left waiting at exit.
struct startAndAwait {
    QThread *thread;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        // Made on the awaiting thread, so the resumption is queued to that thread.
        struct Receiver : QObject {
            std::optional<Shutdown::InFlight> inFlight{std::in_place};
        };
        auto *receiver = new Receiver;
        QObject::connect(
            thread, &QThread::finished, receiver,
            [receiver, handle] {
                receiver->deleteLater();
                handle.resume();
                receiver->inFlight.reset();
            },
            Qt::QueuedConnection);
        thread->start();
    }
    void await_resume() const noexcept {}
};

// Called first thing on a worker whose work nobody watches (reading a volume for the index,
// writing a box file): the worker gives way to the interface thread whenever both want a
// processor, so that the window keeps answering while the work goes on; when the interface
// thread is idle the worker runs as fast as before. On Linux, where a thread's priority is its
// nice value (QThread's priorities do nothing there for ordinary threads), the worker's nice
// value rises by 10 (about a tenth of the interface thread's share while both run); elsewhere the
// thread takes QThread::LowPriority.
inline void lowerCurrentThreadPriority() {
#ifdef Q_OS_LINUX
    constexpr int kBackgroundNiceStep = 10;
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return;
    // Raising one's own nice value needs no privilege; should it fail, the work runs as it is.
    setpriority(PRIO_PROCESS, thread, std::min(current + kBackgroundNiceStep, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace dusar
