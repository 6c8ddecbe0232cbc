/*
 * Holds the engine's view as a child widget of a Qt top-level window. create() builds the
 * controller, registers the plugins and then adopts the view; from there on, events keep the view
 * as large as the window and give it the keyboard focus. The window stays hidden until the
 * engine's next frame. Before create() has made a controller, content() is null and the event
 * handlers leave the view alone.
 */
#include "engine_window.h"

#include <QEvent>
#include <QResizeEvent>

namespace embedder = dusar::embedder;

EngineWindow::EngineWindow(embedder::ProjectLayout layout) : _layout(std::move(layout)) {}

EngineWindow::~EngineWindow() {
    // Releasing the controller shuts the engine down before the window goes.
    _controller.reset();
}

QWidget *EngineWindow::content() const {
    // On Linux the engine's view window is its toolkit widget.
    return _controller ? static_cast<QWidget *>(_controller->viewWindow()) : nullptr;
}

bool EngineWindow::create(const QString &title, QPoint origin, QSize size) {
    setWindowTitle(title);
    // Qt places and sizes windows in logical pixels; it applies the monitor's scale itself.
    setGeometry(QRect(origin, size));

    _controller = embedder::createViewController(size.width(), size.height(), _layout);
    if (!_controller || !_controller->engine() || !content())
        return false;
    embedder::Engine *engine = _controller->engine();

    embedder::registerScreenInfoPlugin(engine->registrarForPlugin(embedder::kScreenInfoPlugin));
    embedder::registerSqlitePlugin(engine->registrarForPlugin(embedder::kSqlitePlugin));
    embedder::registerLinkOpenerPlugin(engine->registrarForPlugin(embedder::kLinkOpenerPlugin));
    embedder::registerWindowManagerPlugin(
        engine->registrarForPlugin(embedder::kWindowManagerPlugin));

    QWidget *view = content();
    view->setParent(this);
    view->setGeometry(rect());
    // setParent() hides a widget, so the view has to be shown again explicitly.
    view->show();
    view->setFocus();

    // Set before the redraw is requested, so that the requested frame finds the callback in place.
    engine->setNextFrameCallback([this] { showMaximized(); });
    engine->forceRedraw();
    return true;
}

void EngineWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (QWidget *view = content())
        view->setGeometry(rect());
}

void EngineWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // This event comes on losing activation as well; isActiveWindow() picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (QWidget *view = content())
            view->setFocus();
    if (event->type() == QEvent::FontChange && _controller && _controller->engine())
        _controller->engine()->reloadSystemFonts();
}
