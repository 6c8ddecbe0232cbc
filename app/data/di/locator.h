#pragma once

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// The service locator: singletons keyed by their type.
class Locator {
public:
    template <typename T> void registerSingleton(std::shared_ptr<T> instance) {
        _singletons[std::type_index(typeid(T))] = std::move(instance);
    }
    template <typename T> std::shared_ptr<T> get() const {
        const auto it = _singletons.find(std::type_index(typeid(T)));
        if (it == _singletons.end())
            throw std::logic_error(std::string("not registered: ") + typeid(T).name());
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }
    template <typename T> bool isRegistered() const {
        return _singletons.count(std::type_index(typeid(T))) != 0;
    }

private:
    std::unordered_map<std::type_index, std::any> _singletons;
};

// The one service locator.
Locator &di();

// Fills the locator with the repositories; called once at start-up.
QCoro::Task<> locatorSetUp();
