#pragma once

#include "ui/widgets/accessibility.h"

#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <utility>

// Makes any widget a tap target: a pointing hand over it, and the action run when a left press
// is released inside it. The one way to build a tappable row, banner or picture that stands on
// its own; a row inside a long painted list is a LazyItemDelegate tap target instead.
//
//   auto *banner = new Tappable<QWidget>([this] { open(); }, parent);
//   class PictureButton : public Tappable<SvgIcon> { ... };
template <typename Base> class Tappable : public Base {
public:
    template <typename... Args>
    explicit Tappable(std::function<void()> onTap, Args &&...args)
        : Base(std::forward<Args>(args)...), _onTap(std::move(onTap)) {
        this->setCursor(Qt::PointingHandCursor);
        // Reached with Tab and run with Enter or Space; a button to assistive tools. Give it a
        // name with a11y::setName when it shows no text of its own.
        a11y::makeButton(this, [this] { tap(); });
    }

    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    // What a tap does, also for callers (keyboard, tests) that have no pointer.
    void tap() {
        if (_onTap)
            _onTap();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            Base::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton &&
            this->rect().contains(event->position().toPoint())) {
            event->accept();
            tap();
            return;
        }
        Base::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};
