#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class LazyItemList;

// A painted list (LazyItemList) as assistive tools see it: a list with one child per item,
// whose name, description and checked state come from the list's delegate
// (LazyItemDelegate::accessibleItem). Installed through a11y::install().
class LazyListAccessible : public QAccessibleWidget {
public:
    explicit LazyListAccessible(LazyItemList *list);
    ~LazyListAccessible() override;

    LazyItemList *list() const;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    // The keyboard's item while the list has the focus.
    QAccessibleInterface *focusChild() const override;

private:
    mutable QHash<int, QAccessible::Id> _items;
};

// One item of a painted list. An item that reacts to a click has the press action, which does
// what the click does; in a list the keyboard walks, the set-focus action makes it the
// keyboard's item.
class LazyListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LazyListItemAccessible(LazyItemList *list, int index);

    int index() const { return _index; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    QString localizedActionDescription(const QString &actionName) const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<LazyItemList> _list;
    int _index;
};
