#pragma once

#include "core/bloc.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

// Writes what a read threw to the diagnostic log and returns its text.
QString reportIntroductionLoadFailure(const std::exception_ptr &thrown);

// A machine that reads one list from the introduction database on every event. Each event gives
// Loading, then Loaded with the list, or Error with the text of what the read threw. Reads that
// overlap each end with their own loaded state, in the order they finish. Every emission counts
// as a new state. Loaded and Error are aggregates of the list and of the message.
template <typename Event, typename State, typename Item, typename Loading, typename Loaded,
          typename Error>
class IntroductionLoaderBloc : public Bloc<Event, State> {
public:
    using Reader = std::function<QCoro::Task<QList<Item>>()>;

protected:
    IntroductionLoaderBloc(State initial, Reader reader, QObject *parent)
        : Bloc<Event, State>(std::move(initial), parent), _read(std::move(reader)) {}

    QCoro::Task<> onEvent(Event) override {
        auto alive = this->guard();
        // A reader that is a coroutine lambda keeps its captures in its closure: hold a copy for
        // as long as the read runs, even if the machine goes away meanwhile.
        const Reader read = _read;
        this->emitState(Loading{});
        std::exception_ptr thrown;
        try {
            QList<Item> items = co_await read();
            if (!alive)
                co_return;
            this->emitState(Loaded{std::move(items)});
            co_return;
        } catch (...) {
            thrown = std::current_exception();
        }
        if (!alive)
            co_return;
        this->emitState(Error{reportIntroductionLoadFailure(thrown)});
    }

    bool statesCompareEqual() const override { return false; }

private:
    Reader _read;
};
