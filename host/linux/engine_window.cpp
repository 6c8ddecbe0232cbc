#include "engine_window.h"

#include "engine/engine_view.h"
#include "engine/plugin_registry.h"

#include <QEvent>
#include <QResizeEvent>

EngineWindow::EngineWindow(dusar::engine::ProjectLayout layout) : _layout(std::move(layout)) {}

EngineWindow::~EngineWindow() {
    // Releasing the controller shuts the engine down before the window goes.
    _controller.reset();
}

bool EngineWindow::create(const QString &title, QPoint origin, QSize size) {
    setWindowTitle(title);
    // Qt places and sizes windows in logical pixels; it applies the monitor's scale itself.
    setGeometry(QRect(origin, size));

    _controller = std::make_unique<dusar::engine::ViewController>(size.width(), size.height(),
                                                                  _layout);
    auto *engine = _controller->engine();
    auto *view = _controller->view();
    if (!engine || !view)
        return false;

    dusar::engine::registerDefaultPlugins(engine->registry(), this);

    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->setFocus();

    engine->setNextFrameCallback([this] { showMaximized(); });
    engine->forceRedraw();
    return true;
}

void EngineWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_controller && _controller->view())
        _controller->view()->setGeometry(rect());
}

void EngineWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && _controller &&
        _controller->view())
        _controller->view()->setFocus();
    if (event->type() == QEvent::FontChange && _controller && _controller->engine())
        _controller->engine()->reloadSystemFonts();
}
