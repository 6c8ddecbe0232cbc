#pragma once

#include "ui/widgets/lazy_item_list.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <functional>

// Walks the accessibility tree and the widget tree of a screen.
namespace a11y_walk {

// Every button of root (itself included) that assistive tools could not name: a QAbstractButton
// without text, or any control reported in a button role, whose accessible name is empty.
// Each is described by its class and object name.
inline QStringList namelessButtons(QWidget *root) {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList nameless;
    for (QWidget *widget : widgets) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface)
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        const QAccessible::Role role = iface->role();
        const bool buttonLike = (button && button->text().trimmed().isEmpty()) ||
                                role == QAccessible::Button || role == QAccessible::PushButton ||
                                role == QAccessible::PageTab;
        if (buttonLike && iface->text(QAccessible::Name).trimmed().isEmpty())
            nameless << QStringLiteral("%1 '%2'").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
    return nameless;
}

struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    QAccessible::State state;
};

// Every interface below iface, depth first.
inline void collect(QAccessibleInterface *iface, QList<Node> &out, int depth = 0) {
    if (!iface || depth > 64)
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        out.append({child->role(), child->text(QAccessible::Name),
                    child->text(QAccessible::Description), child->state()});
        collect(child, out, depth + 1);
    }
}

inline QList<Node> tree(QWidget *root) {
    QList<Node> nodes;
    collect(QAccessible::queryAccessibleInterface(root), nodes);
    return nodes;
}

// The names of the nodes with role.
inline QStringList namesOf(const QList<Node> &nodes, QAccessible::Role role) {
    QStringList names;
    for (const Node &node : nodes)
        if (node.role == role)
            names << node.name;
    return names;
}

// What assistive tools call widget (its class when it has no name).
inline QString accessibleName(QWidget *widget) {
    if (!widget)
        return QStringLiteral("<none>");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    const QString name = iface ? iface->text(QAccessible::Name) : QString();
    if (!name.isEmpty())
        return name;
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// The name of item index of a painted list, as assistive tools read it.
inline QString rowName(LazyItemList *list, int index) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *item = iface && index >= 0 ? iface->child(index) : nullptr;
    return item ? item->text(QAccessible::Name) : QStringLiteral("<no item %1>").arg(index);
}

// What has the keyboard focus, by name: in a painted list, the list's focused item.
inline QString focusName() {
    QWidget *focused = QApplication::focusWidget();
    if (auto *list = qobject_cast<LazyItemList *>(focused); list && list->currentItem() >= 0)
        return rowName(list, list->currentItem());
    return accessibleName(focused);
}

} // namespace a11y_walk
