#pragma once

#include <functional>
#include <memory>

// A cancellation handle shared between the caller and the requests it starts. Copies share one
// state: cancelling any copy cancels every request that was given the token, and a request
// started with a token that is already cancelled fails at once. A cancelled token stays
// cancelled; make a new one for the next request.
class CancelToken {
public:
    CancelToken();

    void cancel();
    bool isCancelled() const;

    // Runs callback once when the token is cancelled (at once if it already is). The returned
    // handle unsubscribes when destroyed.
    class Subscription;
    [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

    bool operator==(const CancelToken &other) const { return _state == other._state; }

private:
    struct State;
    std::shared_ptr<State> _state;
};

class CancelToken::Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    ~Subscription();

private:
    friend class CancelToken;
    Subscription(std::weak_ptr<CancelToken::State> state, int id);
    void release();

    std::weak_ptr<CancelToken::State> _state;
    int _id = 0;
};
