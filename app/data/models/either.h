#pragma once

#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <variant>

// Thrown on a wrong use of Either.
struct EitherError : std::logic_error {
    using std::logic_error::logic_error;
};

template <typename L, typename R> class Left;
template <typename L, typename R> class Right;

// A two-sided value: a failure (Left) or a result (Right), never both. Only Left and Right
// build one; Either values are copied and returned by value (a Left or Right converts to its
// Either without losing anything).
template <typename L, typename R> class Either {
public:
    bool isLeft() const { return _value.index() == 0; }
    bool isRight() const { return _value.index() == 1; }

    const L &left() const {
        if (!isLeft())
            throw EitherError("Illegal use. You should check isLeft() before calling");
        return std::get<0>(_value);
    }
    const R &right() const {
        if (!isRight())
            throw EitherError("Illegal use. You should check isRight() before calling");
        return std::get<1>(_value);
    }

    // ifLeft(left) or ifRight(right), whichever side is held.
    template <typename IfLeft, typename IfRight>
    auto fold(IfLeft &&ifLeft, IfRight &&ifRight) const {
        return isLeft() ? std::forward<IfLeft>(ifLeft)(std::get<0>(_value))
                        : std::forward<IfRight>(ifRight)(std::get<1>(_value));
    }

protected:
    // heir is the type of the subclass being built: anything but Left or Right is refused.
    Either(const std::type_info &heir, std::variant<L, R> value) : _value(std::move(value)) {
        if (heir != typeid(Left<L, R>) && heir != typeid(Right<L, R>))
            throw EitherError("The ether should be heir Left or Right.");
    }

private:
    std::variant<L, R> _value;
};

template <typename L, typename R> class Left : public Either<L, R> {
public:
    explicit Left(L value)
        : Either<L, R>(typeid(Left), std::variant<L, R>(std::in_place_index<0>, std::move(value))) {
    }
};

template <typename L, typename R> class Right : public Either<L, R> {
public:
    explicit Right(R value)
        : Either<L, R>(typeid(Right),
                       std::variant<L, R>(std::in_place_index<1>, std::move(value))) {}
};
