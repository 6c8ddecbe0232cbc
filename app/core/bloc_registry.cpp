/*
 * Keeps the current registry in a global pointer and creates machines on demand by a linear search
 * over the provided entries.
 */
#include "core/bloc_registry.h"

#include <stdexcept>

namespace {
BlocRegistry *g_current = nullptr;
}

BlocRegistry::BlocRegistry() = default;

BlocRegistry::~BlocRegistry() {
    // Another registry may have become current since; its pointer must stay.
    if (g_current == this)
        g_current = nullptr;
    // Destroy in reverse order of creation-list so that later machines, which may listen to
    // earlier ones, go first.
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        it->instance.reset();
}

BlocRegistry *BlocRegistry::current() {
    return g_current;
}

void BlocRegistry::makeCurrent() {
    g_current = this;
}

// The first entry of a type wins. The registry owns what the factory returns, and a type that was
// never provided throws.
QObject *BlocRegistry::lookup(std::type_index type) {
    for (auto &entry : _entries) {
        if (entry.type != type)
            continue;
        if (!entry.instance)
            entry.instance.reset(entry.factory());
        return entry.instance.get();
    }
    throw std::logic_error(std::string("no state machine provided for ") + type.name());
}

bool BlocRegistry::isCreated(std::type_index type) const {
    for (const auto &entry : _entries)
        if (entry.type == type)
            return entry.instance != nullptr;
    return false;
}
