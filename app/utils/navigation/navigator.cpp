#include "utils/navigation/navigator.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <stdexcept>

Navigator::Navigator(QHash<QString, RouteFactory> routes, QWidget *parent)
    : QWidget(parent), _routes(std::move(routes)) {}

QWidget *Navigator::make(const QString &name) const {
    const auto it = _routes.constFind(name);
    if (it == _routes.constEnd())
        throw std::invalid_argument("unknown route " + name.toStdString());
    return (*it)();
}

void Navigator::add(QWidget *widget, const QString &name, bool dialog, Transition transition) {
    // The control the route gave the focus to while it was built; taking the route in forgets it.
    const QPointer<QWidget> start = widget->focusWidget();
    widget->setParent(this);
    _stack.append({widget, name, dialog});
    const bool slide =
        transition == Transition::slide && !dialog && _stack.size() > 1 && width() > 0;
    if (slide)
        _arriving = widget;
    relayout();
    widget->show();
    widget->raise();
    // Keys go to the new route, not to the one below it: to the control the route chose to start
    // on (a page's query field) when it named one, otherwise to the route itself.
    if (start && widget->isAncestorOf(start) && start->isVisibleTo(widget) && start->isEnabled())
        start->setFocus();
    else
        widget->setFocus();
    if (slide) {
        auto *animation = new QPropertyAnimation(widget, "pos", widget);
        animation->setDuration(kSlideMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(QPoint(width(), 0));
        animation->setEndValue(QPoint(0, 0));
        const QPointer<QWidget> page(widget);
        connect(animation, &QPropertyAnimation::finished, this, [this, page] {
            if (_arriving == page) {
                _arriving = nullptr;
                relayout();
            }
        });
        widget->move(width(), 0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    Q_EMIT routesChanged();
}

void Navigator::pushNamed(const QString &name) {
    add(make(name), name, false);
}

void Navigator::pushReplacementNamed(const QString &name) {
    // Made before the stack is touched, so an unknown name throws with the current route still in
    // place.
    QWidget *next = make(name);
    if (!_stack.isEmpty()) {
        Route old = _stack.takeLast();
        // Deletion waits for the event loop, so a handler of the old page that asked for the
        // replacement can still finish.
        if (old.widget)
            old.widget->deleteLater();
    }
    add(next, name, false);
}

void Navigator::push(QWidget *page, Transition transition) {
    add(page, QString(), false, transition);
}

void Navigator::pushAndRemoveAll(QWidget *page) {
    for (Route &route : _stack)
        if (route.widget)
            route.widget->deleteLater();
    _stack.clear();
    add(page, QString(), false);
}

void Navigator::pushNamedAndRemoveAll(const QString &name) {
    QWidget *page = make(name);
    if (!page)
        return;
    for (Route &route : _stack)
        if (route.widget)
            route.widget->deleteLater();
    _stack.clear();
    add(page, name, false);
}

void Navigator::showDialog(QWidget *dialog) {
    add(dialog, QString(), true);
}

bool Navigator::pop() {
    if (_stack.size() <= 1)
        return false;
    Route old = _stack.takeLast();
    if (old.widget) {
        // Hidden at once because the deletion comes later.
        old.widget->hide();
        old.widget->deleteLater();
    }
    relayout();
    Q_EMIT routesChanged();
    return true;
}

QWidget *Navigator::top() const {
    return _stack.isEmpty() ? nullptr : _stack.last().widget.data();
}

bool Navigator::topIsDialog() const {
    return !_stack.isEmpty() && _stack.last().dialog;
}

QString Navigator::topName() const {
    for (auto it = _stack.crbegin(); it != _stack.crend(); ++it)
        if (!it->dialog)
            return it->name;
    return {};
}

void Navigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void Navigator::relayout() {
    // Visible: the topmost page and every dialog above it.
    qsizetype firstVisible = _stack.size() - 1;
    // For page, page, dialog, dialog this goes from 3 down to 1, so entries 1 to 3 are shown and 0
    // is hidden. An empty stack gives -1 and nothing below runs.
    while (firstVisible > 0 && _stack[firstVisible].dialog)
        --firstVisible;
    // While a page slides in, the page it covers stays in view beside it.
    const bool sliding = _arriving && firstVisible > 0 && _stack[firstVisible].widget == _arriving;
    for (qsizetype i = 0; i < _stack.size(); ++i) {
        QWidget *widget = _stack[i].widget;
        if (!widget)
            continue;
        // Only the size is set on the arriving page; setting its geometry would throw it back to
        // the left edge in the middle of the slide.
        if (widget == _arriving)
            widget->resize(size());
        else
            widget->setGeometry(rect());
        widget->setVisible(i >= firstVisible || (sliding && i == firstVisible - 1));
    }
}
