#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The long-lived state machines of the application: each is created by its factory on first
// lookup, exactly once, and lives as long as the registry (the application root, to the end of
// the process).
class BlocRegistry {
public:
    BlocRegistry();
    ~BlocRegistry();
    BlocRegistry(const BlocRegistry &) = delete;
    BlocRegistry &operator=(const BlocRegistry &) = delete;

    // The registry of the running application root; nullptr before the root is built.
    static BlocRegistry *current();
    void makeCurrent();

    template <typename T> void provide(std::function<T *()> factory) {
        _entries.push_back({std::type_index(typeid(T)),
                            [factory] { return static_cast<QObject *>(factory()); }, nullptr});
    }

    template <typename T> T *get() { return static_cast<T *>(lookup(std::type_index(typeid(T)))); }

    // Whether the machine of type T has been created yet.
    template <typename T> bool created() const { return isCreated(std::type_index(typeid(T))); }

private:
    struct Entry {
        std::type_index type;
        std::function<QObject *()> factory;
        std::unique_ptr<QObject> instance;
    };
    QObject *lookup(std::type_index type);
    bool isCreated(std::type_index type) const;

    std::vector<Entry> _entries;
};
