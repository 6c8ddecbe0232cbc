#pragma once

#include <QObject>
#include <QThread>

#include <coroutine>

namespace dusar {

// co_await startAndAwait(thread): starts a worker thread that has not been started yet and
// resumes the awaiting coroutine on its own thread's event loop once the worker has ended.
//
// The end is listened for before the worker starts, so a worker that ends at once is never
// missed (waiting on a running thread first checks whether it has ended and only then listens,
// and an end between the two is lost: the coroutine would wait for ever).
struct startAndAwait {
    QThread *thread;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        // Made on the awaiting thread, so the resumption is queued to that thread.
        auto *receiver = new QObject;
        QObject::connect(
            thread, &QThread::finished, receiver,
            [receiver, handle] {
                receiver->deleteLater();
                handle.resume();
            },
            Qt::QueuedConnection);
        thread->start();
    }
    void await_resume() const noexcept {}
};

} // namespace dusar
