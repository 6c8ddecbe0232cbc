#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;

namespace dusar::engine {

// Window management for the host's top-level window.
class DUSAR_ENGINE_API WindowService : public QObject {
    Q_OBJECT
public:
    // Serves the top-level window of anchor, whichever that is when asked: the host may
    // register the service before it places the engine's view into its window.
    explicit WindowService(QWidget *anchor);

    QWidget *window() const;

    // Runs callback once the window exists and the message loop runs.
    void waitUntilReadyToShow(std::function<void()> callback);

    bool isFullScreen() const;
    void setFullScreen(bool fullScreen);
    bool isMaximized() const;
    void unmaximize();
    bool isMinimized() const;
    void restore();
    // size is in logical pixels; devicePixelRatio is what the caller scaled with.
    void setMinimumSize(QSize size, double devicePixelRatio);
    QSize minimumSize() const;
    void show();
    void focus();

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

private:
    QPointer<QWidget> _anchor;
    QSize _minimumSize; // what setMinimumSize was given, where the window is not Qt's (Windows)
};

} // namespace dusar::engine
