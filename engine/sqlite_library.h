#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QString>

namespace dusar::engine {

// Supplies the SQLite library shipped with the program to the application library.
class DUSAR_ENGINE_API SqliteLibrary : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Initialises the bundled library; returns its version text. Throws std::runtime_error when
    // the library cannot be initialised.
    static QString select();
};

} // namespace dusar::engine
