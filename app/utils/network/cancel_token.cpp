/*
 * Keeps the cancelled flag and the callbacks behind a token in one shared state. Tokens own that
 * state, while a subscription only watches it through a weak pointer, so a leftover handle never
 * keeps it alive. Callbacks run synchronously inside cancel(), or inside onCancel() when the flag
 * is already set.
 */
#include "utils/network/cancel_token.h"

#include <map>
#include <utility>

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : _state(std::make_shared<State>()) {}

void CancelToken::cancel() {
    if (_state->cancelled)
        return;
    _state->cancelled = true;
    // A callback may drop its own subscription (or others) while running: work on a copy and
    // keep the state alive until the end.
    const auto keep = _state;
    // Emptying the map first means a release() made from a callback erases from the map, not from
    // the list being walked.
    auto callbacks = std::exchange(keep->callbacks, {});
    for (auto &[id, callback] : callbacks)
        callback();
}

bool CancelToken::isCancelled() const {
    return _state->cancelled;
}

CancelToken::Subscription CancelToken::onCancel(std::function<void()> callback) const {
    if (_state->cancelled) {
        callback();
        return {};
    }
    // Ids start at 1, so the 0 of an empty handle matches no entry.
    const int id = _state->nextId++;
    _state->callbacks.emplace(id, std::move(callback));
    return Subscription(_state, id);
}

CancelToken::Subscription::Subscription(std::weak_ptr<CancelToken::State> state, int id)
    : _state(std::move(state)), _id(id) {}

CancelToken::Subscription::Subscription(Subscription &&other) noexcept
    : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {}

CancelToken::Subscription &CancelToken::Subscription::operator=(Subscription &&other) noexcept {
    // Without this test a self-move would release the subscription it should keep.
    if (this != &other) {
        release();
        _state = std::move(other._state);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

CancelToken::Subscription::~Subscription() {
    release();
}

void CancelToken::Subscription::release() {
    if (const auto state = _state.lock())
        state->callbacks.erase(_id);
    _state.reset();
    _id = 0;
}
