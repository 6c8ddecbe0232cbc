#pragma once

#include "core/shutdown.h"

#include <QObject>
#include <QThread>

#include <coroutine>
#include <optional>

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

} // namespace dusar
