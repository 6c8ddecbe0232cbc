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
    explicit WindowService(QWidget *window);

    QWidget *window() const { return _window; }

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
    QPointer<QWidget> _window;
};

} // namespace dusar::engine
