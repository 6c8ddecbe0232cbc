/*
 * Attaches accessibility data to ordinary widgets and hands it to Qt when an assistive tool asks.
 * The data lives on the widget itself: a child object for its name, another for its button
 * behaviour, and a dynamic property for a plain role. Once install() has registered factory(),
 * that function looks at these marks to pick the interface for a widget. Key presses and the press
 * action end in the same stored function, while names are written straight to the widget and do
 * not depend on the factory.
 */
#include "ui/widgets/accessibility.h"

#include "ui/widgets/content_document.h"
#include "ui/widgets/lazy_item_list.h"
#include "ui/widgets/lazy_list_accessible.h"
#include "utils/interface_text.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

// Keeps a widget's accessible name in the chosen script.
class NameKeeper : public QObject {
public:
    // The widget is the parent, so the keeper and its script subscription end with it and callers
    // hold no pointer.
    NameKeeper(QWidget *widget, std::function<QString()> name)
        : QObject(widget), _widget(widget), _name(std::move(name)) {
        setObjectName(QStringLiteral("a11yName"));
        apply();
        onInterfaceTextChanged(this, [this] { apply(); });
    }
    void apply() {
        if (_widget && _name)
            _widget->setAccessibleName(_name());
    }
    void setName(std::function<QString()> name) {
        _name = std::move(name);
        apply();
    }

private:
    QPointer<QWidget> _widget;
    std::function<QString()> _name;
};

// What makes a painted widget a button: Enter and Space run its action.
class ButtonBehaviour : public QObject {
public:
    ButtonBehaviour(QWidget *widget, std::function<void()> activate, a11y::ButtonOptions options)
        : QObject(widget), activate(std::move(activate)), options(std::move(options)) {
        setObjectName(QStringLiteral("a11yButton"));
        widget->installEventFilter(this);
    }

    std::function<void()> activate;
    a11y::ButtonOptions options;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The numeric keypad's Enter carries KeypadModifier, so that bit is masked out: keypad
        // Enter passes, Shift+Enter goes on to the widget. Auto-repeat is refused so that holding
        // a key runs the action once.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
            key->key() != Qt::Key_Space)
            return false;
        Q_UNUSED(watched);
        if (activate)
            activate();
        return true;
    }
};

// ButtonBehaviour has no Q_OBJECT, so the lookup cannot tell it from other QObjects by type; the
// object name does that and must stay unique among the children. Searching direct children only
// keeps a button nested inside the widget from being taken for the widget's own.
ButtonBehaviour *behaviourOf(const QWidget *widget) {
    return widget ? widget->findChild<ButtonBehaviour *>(QStringLiteral("a11yButton"),
                                                         Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// A painted control reported as a button (or the role it asked for) with a press action.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        const ButtonBehaviour *behaviour = behaviourOf(widget());
        return behaviour ? behaviour->options.role : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Asked anew on each query, so the answer follows the control's current value. A result of
        // false gives a checkable, unchecked control; an empty optional leaves it a plain button.
        if (const ButtonBehaviour *behaviour = behaviourOf(widget());
            behaviour && behaviour->options.checked) {
            if (const std::optional<bool> checked = behaviour->options.checked()) {
                state.checkable = true;
                state.checked = *checked;
            }
        }
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        QString value = QAccessibleWidget::text(kind);
        // A label made a link or a button is named by its text.
        if (kind == QAccessible::Name && value.isEmpty())
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                value = a11y::plainText(label->text());
        return value;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override {
        if (actionName == pressAction()) {
            a11y::activate(widget());
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

const char *const kRoleProperty = "a11yRole";

// The order decides: a list wins over button behaviour, and that wins over a role from setRole().
// Returning null leaves the widget to Qt's other factories. Qt caches the interface it gets for an
// object, so mark a widget before it is first queried; the options of an existing button are still
// read live.
QAccessibleInterface *factory(const QString &, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *list = qobject_cast<LazyItemList *>(widget))
        return new LazyListAccessible(list);
    if (behaviourOf(widget))
        return new ButtonAccessible(widget);
    if (const QVariant role = widget->property(kRoleProperty); role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    return nullptr;
}

} // namespace

namespace a11y {

void install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&factory);
}

void setRole(QWidget *widget, QAccessible::Role role) {
    if (widget)
        widget->setProperty(kRoleProperty, int(role));
}

QString plainText(const QString &html) {
    // simplified() turns line breaks and runs of spaces into one space and trims the ends.
    return content_resources::plainText(html).simplified();
}

void setName(QWidget *widget, const QString &source) {
    setName(widget, [source] { return t(source); });
}

void setName(QWidget *widget, std::function<QString()> name) {
    if (!widget)
        return;
    // One keeper per widget: a later call swaps the function instead of adding a second
    // subscription that would compete over the name.
    if (auto *keeper = widget->findChild<NameKeeper *>(QStringLiteral("a11yName"),
                                                       Qt::FindDirectChildrenOnly)) {
        keeper->setName(std::move(name));
        return;
    }
    new NameKeeper(widget, std::move(name));
}

void refreshName(QWidget *widget) {
    if (!widget)
        return;
    if (auto *keeper =
            widget->findChild<NameKeeper *>(QStringLiteral("a11yName"), Qt::FindDirectChildrenOnly))
        keeper->apply();
}

void makeButton(QWidget *widget, std::function<void()> activate, ButtonOptions options) {
    if (!widget)
        return;
    // Only a widget that takes no focus is changed; a policy already chosen stays.
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::TabFocus);
    // A repeated call replaces the action and the options together, keeping a single event filter.
    if (ButtonBehaviour *behaviour = behaviourOf(widget)) {
        behaviour->activate = std::move(activate);
        behaviour->options = std::move(options);
        return;
    }
    new ButtonBehaviour(widget, std::move(activate), std::move(options));
}

// Null is accepted here, since behaviourOf() returns null for it and the result is false.
bool activate(QWidget *widget) {
    ButtonBehaviour *behaviour = behaviourOf(widget);
    if (!behaviour || !behaviour->activate)
        return false;
    behaviour->activate();
    return true;
}

} // namespace a11y
