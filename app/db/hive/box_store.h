#pragma once

#include "db/hive/box.h"
#include "db/hive/type_registry.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

// The key-value box store: a folder of box files, the registered type adapters and the boxes
// opened so far. Box names are case-insensitive; a box's file is its lower-case name followed
// by ".hive" in the store's folder.
class BoxStore {
public:
    BoxStore();
    // Closes every box still open.
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    // The program's store, used by HiveService.
    static BoxStore &instance();

    // Makes path the folder of the boxes opened from now on.
    void init(const QString &folder);
    QString folder() const { return _folder; }

    // Throws HiveError for a type number outside 0..223 or already taken.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    bool isAdapterRegistered(int typeId) const;
    std::shared_ptr<const TypeRegistry> registry() const { return _registry; }

    // Opens the box (or returns it when it is open already). Throws HiveError when the store has
    // no folder, the box is locked by another opener, or its file cannot be read or repaired.
    QCoro::Task<std::shared_ptr<Box>> openBox(QString name);
    // The open box of that name; throws BoxNotOpenError when it is not open.
    std::shared_ptr<Box> box(const QString &name) const;
    bool isBoxOpen(const QString &name) const;
    // Closes every open box.
    QCoro::Task<> closeAll();

    QString boxPath(const QString &name) const;

private:
    friend class Box;
    void _forget(const Box *box);

    QString _folder;
    std::shared_ptr<TypeRegistry> _registry;
    std::map<QString, std::shared_ptr<Box>> _boxes;
};
