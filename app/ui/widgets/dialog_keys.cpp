#include "ui/widgets/dialog_keys.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

bool inside(const QWidget *dialog, const QWidget *widget) {
    return widget && (widget == dialog || dialog->isAncestorOf(widget));
}

// Hangs on a dialog: notes who had the focus when it was shown, and hands the focus back.
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget *dialog) : QObject(dialog), _dialog(dialog) {
        setObjectName(QStringLiteral("dialogFocusReturn"));
        dialog->installEventFilter(this);
        if (dialog->isVisible())
            remember();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != _dialog)
            return false;
        if (event->type() == QEvent::Show) {
            remember();
        } else if (event->type() == QEvent::Hide) {
            // Only while the focus is still the dialog's (or nobody's): a dialog hidden under a
            // page pushed over it leaves the focus where that page put it.
            QWidget *focused = QApplication::focusWidget();
            if (_opener && _opener->isVisible() && _opener->isEnabled() &&
                (!focused || inside(_dialog, focused)))
                _opener->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    void remember() {
        QWidget *focused = QApplication::focusWidget();
        if (focused && !inside(_dialog, focused))
            _opener = focused;
    }

    QPointer<QWidget> _dialog;
    QPointer<QWidget> _opener;
};

} // namespace

namespace dialog_keys {

QList<QWidget *> tabStops(QWidget *dialog) {
    QList<QWidget *> stops;
    if (!dialog)
        return stops;
    for (QWidget *widget = dialog->nextInFocusChain(); widget && widget != dialog;
         widget = widget->nextInFocusChain()) {
        if (!dialog->isAncestorOf(widget) || stops.contains(widget))
            continue;
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
            widget->isVisibleTo(dialog) && widget->isEnabled())
            stops << widget;
    }
    return stops;
}

bool cycleFocus(QWidget *dialog, bool next) {
    if (!dialog || !dialog->isVisible())
        return false;
    const QList<QWidget *> stops = tabStops(dialog);
    if (stops.isEmpty()) {
        dialog->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // The stop that holds the focus now (the focus may sit in a part of it).
    qsizetype at = -1;
    for (QWidget *w = QApplication::focusWidget(); w && at < 0 && w != dialog;
         w = w->parentWidget())
        at = stops.indexOf(w);
    qsizetype to;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void returnFocusOnClose(QWidget *dialog) {
    if (!dialog || dialog->findChild<QObject *>(QStringLiteral("dialogFocusReturn"),
                                                Qt::FindDirectChildrenOnly))
        return;
    new FocusReturn(dialog);
}

} // namespace dialog_keys
