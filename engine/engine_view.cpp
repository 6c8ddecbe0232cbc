/*
 * Keeps one root widget stretched over the whole view, and signals when it is replaced and when
 * the view is painted.
 */
#include "engine/engine_view.h"

#include <QPaintEvent>
#include <QResizeEvent>

namespace dusar::engine {

EngineView::EngineView(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setRoot(QWidget *root) {
    // Without this check, setting the current root again would delete it and then go on using it.
    if (_root == root)
        return;
    delete _root.data();
    _root = root;
    if (root) {
        root->setParent(this);
        root->setGeometry(rect());
        root->show();
    }
    Q_EMIT rootChanged();
}

void EngineView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_root)
        _root->setGeometry(rect());
}

void EngineView::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    Q_EMIT painted();
}

} // namespace dusar::engine
