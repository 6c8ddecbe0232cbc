/*
 * Presents the painted items of a LazyItemList to assistive tools as children of a list, though
 * the items are not widgets. The list's interface creates an item interface when an index is first
 * asked for, registers it with Qt and keeps its id, so later queries get the same object. An item
 * interface holds a guarded list pointer and an index and reads text, state and geometry afresh at
 * each query, so it describes whatever item has that index now. Queries that reach the delegate
 * check isValid() first, because the list may be gone or shorter by then.
 */
#include "ui/widgets/lazy_list_accessible.h"

#include "ui/widgets/lazy_item_list.h"

#include <QWidget>

LazyListAccessible::LazyListAccessible(LazyItemList *list)
    : QAccessibleWidget(list, QAccessible::List) {}

LazyListAccessible::~LazyListAccessible() {
    // The items have no QObject whose destruction would make Qt drop them, so they are deleted
    // here by id, which also unregisters them.
    for (const QAccessible::Id id : std::as_const(_items))
        QAccessible::deleteAccessibleInterface(id);
}

LazyItemList *LazyListAccessible::list() const {
    return static_cast<LazyItemList *>(widget());
}

int LazyListAccessible::childCount() const {
    const LazyItemList *shown = list();
    return shown && shown->delegate() ? shown->delegate()->count() : 0;
}

QAccessibleInterface *LazyListAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // An entry stays when the list shrinks: with 5 items left, index 7 is refused above, and its
    // old interface serves again once the list grows back. An id that no longer resolves is
    // replaced below.
    if (const auto it = _items.constFind(index); it != _items.constEnd())
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(*it))
            return item;
    auto *item = new LazyListItemAccessible(list(), index);
    _items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int LazyListAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const LazyListItemAccessible *>(child);
    if (!item || item->parent() == nullptr || !item->isValid())
        return -1;
    // Comparing the registered object, not just the index, rejects an item that belongs to another
    // list.
    const auto it = _items.constFind(item->index());
    return it != _items.constEnd() && QAccessible::accessibleInterface(*it) == child ? item->index()
                                                                                     : -1;
}

QAccessibleInterface *LazyListAccessible::childAt(int x, int y) const {
    LazyItemList *shown = list();
    if (!shown)
        return nullptr;
    const int index = shown->itemAt(shown->viewport()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface *LazyListAccessible::focusChild() const {
    LazyItemList *shown = list();
    if (!shown || !shown->hasFocus())
        return nullptr;
    const int item = shown->currentItem();
    return item >= 0 ? child(item) : nullptr;
}

LazyListItemAccessible::LazyListItemAccessible(LazyItemList *list, int index)
    : _list(list), _index(index) {}

bool LazyListItemAccessible::isValid() const {
    return _list && _list->delegate() && _index < _list->delegate()->count();
}

QWindow *LazyListItemAccessible::window() const {
    return _list ? _list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *LazyListItemAccessible::parent() const {
    return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
}

QString LazyListItemAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    const LazyItemDelegate::AccessibleItem item = _list->delegate()->accessibleItem(_index);
    switch (t) {
    case QAccessible::Name:
        return item.name;
    case QAccessible::Description:
        return item.description;
    default:
        return {};
    }
}

QRect LazyListItemAccessible::rect() const {
    if (!isValid())
        return {};
    // itemRect() gives viewport coordinates, while assistive tools expect screen coordinates.
    const QRect inView = _list->itemRect(_index);
    return QRect(_list->viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

QAccessible::State LazyListItemAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.readOnly = true;
    const LazyItemDelegate::AccessibleItem item = _list->delegate()->accessibleItem(_index);
    // An empty value leaves the item not checkable at all; false makes it checkable but unchecked.
    if (item.checked) {
        state.checkable = true;
        state.checked = *item.checked;
    }
    // itemRect() lays out the visible items first, so even a state query can cause layout work.
    if (!_list->isVisible() || !_list->viewport()->rect().intersects(_list->itemRect(_index)))
        state.offscreen = true;
    if (_list->keyboardItems() && _list->delegate()->isKeyboardStop(_index)) {
        state.focusable = true;
        state.focused = _list->hasFocus() && _list->currentItem() == _index;
    }
    return state;
}

void *LazyListItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the action base lies at a different address from the first base, and the
    // caller turns the void pointer straight back into an action interface.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList LazyListItemAccessible::actionNames() const {
    QStringList names;
    if (!isValid())
        return names;
    if (_list->delegate()->hasAction(_index))
        names << pressAction();
    if (_list->keyboardItems() && _list->delegate()->isKeyboardStop(_index))
        names << setFocusAction();
    return names;
}

QString LazyListItemAccessible::localizedActionDescription(const QString &actionName) const {
    if (actionName == pressAction() && isValid()) {
        const QString action = _list->delegate()->accessibleItem(_index).action;
        // Without wording from the delegate, Qt's standard description of the action is used.
        if (!action.isEmpty())
            return action;
    }
    return QAccessibleActionInterface::localizedActionDescription(actionName);
}

void LazyListItemAccessible::doAction(const QString &actionName) {
    if (!isValid())
        return;
    // The list may be left (a page opened, the item removed) by what the action does.
    const QPointer<LazyItemList> list = _list;
    // Copied like the list pointer, since this object is deleted along with the list's interface.
    const int index = _index;
    if (actionName == pressAction()) {
        list->activateItem(index);
    } else if (actionName == setFocusAction() && list->keyboardItems() &&
               list->delegate()->isKeyboardStop(index)) {
        // An item counts as focused when the list has the focus and the item is the current one,
        // so both are set.
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentItem(index);
    }
}

QStringList LazyListItemAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction() && isValid() && _list->keyboardItems())
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    return {};
}
