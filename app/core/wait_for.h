#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion in a nested event loop and returns its result, re-throwing what it
// threw. (QCoro::waitFor never returns when the task throws.) For tools and tests.
namespace dusar {

namespace detail {
template <typename T>
QCoro::Task<> runCatching(QCoro::Task<T> &task, std::optional<T> &result, std::exception_ptr &error,
                          QEventLoop &loop, bool &done) {
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> runCatching(QCoro::Task<> &task, std::exception_ptr &error, QEventLoop &loop,
                                 bool &done) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

template <typename T> T waitFor(QCoro::Task<T> &&task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runCatching(task, error, loop, done);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto runner = detail::runCatching(task, result, error, loop, done);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace dusar
