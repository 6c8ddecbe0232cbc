/*
 * Keeps the open boxes in a map under their lower-case names, so lookups ignore case and each name
 * has at most one registered box. Opening registers a box, and a closing box takes itself out
 * through _forget. Whoever closes several boxes therefore works on a copy of the list.
 */
#include "db/hive/box_store.h"

#include "db/hive/hive_error.h"

#include <QDir>

#include <vector>

BoxStore::BoxStore() : _registry(std::make_shared<TypeRegistry>()) {}

BoxStore::~BoxStore() {
    std::vector<std::shared_ptr<Box>> open;
    for (auto &[name, box] : _boxes)
        open.push_back(box);
    // The copies in the vector keep the boxes alive; clearing the map and the store pointer first
    // means no box calls back into a store being destroyed.
    _boxes.clear();
    for (const auto &box : open) {
        box->_store = nullptr;
        box->_closeNow();
    }
}

BoxStore &BoxStore::instance() {
    static BoxStore store;
    return store;
}

void BoxStore::init(const QString &folder) {
    _folder = folder;
}

void BoxStore::registerAdapter(std::shared_ptr<const TypeAdapter> adapter) {
    _registry->registerAdapter(std::move(adapter));
}

bool BoxStore::isAdapterRegistered(int typeId) const {
    return _registry->isRegistered(typeId);
}

QCoro::Task<std::shared_ptr<Box>> BoxStore::openBox(QString name) {
    const QString key = name.toLower();
    // A box that is registered but no longer open does not count; it is replaced below.
    if (const auto found = _boxes.find(key); found != _boxes.end() && found->second->isOpen()) {
        // A copy: QCoro's return_value moves from any non-const lvalue it is given.
        std::shared_ptr<Box> open = found->second;
        co_return open;
    }
    if (_folder.isEmpty())
        throw HiveError(QStringLiteral("The box store has no folder; call init first."));
    // The name becomes part of a file name, so a separator would lead to another folder.
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        throw HiveError(QStringLiteral("\"%1\" is not a box name.").arg(name));
    std::shared_ptr<Box> box(new Box(this, name, _folder, _registry));
    // Registered only after opening succeeds: if this throws, the map stays as it was.
    box->_openNow();
    _boxes[key] = box;
    co_return box;
}

std::shared_ptr<Box> BoxStore::box(const QString &name) const {
    const auto found = _boxes.find(name.toLower());
    if (found == _boxes.end() || !found->second->isOpen())
        throw BoxNotOpenError(name);
    return found->second;
}

bool BoxStore::isBoxOpen(const QString &name) const {
    const auto found = _boxes.find(name.toLower());
    return found != _boxes.end() && found->second->isOpen();
}

QCoro::Task<> BoxStore::closeAll() {
    // Closing erases from _boxes, and other code may run during each wait, so iterating over the
    // map itself would be unsafe.
    std::vector<std::shared_ptr<Box>> open;
    for (auto &[name, box] : _boxes)
        open.push_back(box);
    for (const auto &box : open)
        co_await box->close();
}

QString BoxStore::boxPath(const QString &name) const {
    return QDir(_folder).filePath(name.toLower() + QStringLiteral(".hive"));
}

void BoxStore::_forget(const Box *box) {
    // Searched by address, not name, so a different box registered under the same name stays.
    for (auto it = _boxes.begin(); it != _boxes.end(); ++it) {
        if (it->second.get() == box) {
            // This may drop the last reference to the box, which is the caller: Box::_closeNow
            // touches nothing after this call.
            _boxes.erase(it);
            return;
        }
    }
}
