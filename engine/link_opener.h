#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QUrl>

namespace dusar::engine {

// Opens web and "mailto" links with the desktop's default handler.
class DUSAR_ENGINE_API LinkOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool open(const QUrl &url);
};

} // namespace dusar::engine
