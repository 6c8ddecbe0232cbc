#include "ui/widgets/app_keyboard.h"

#include "utils/navigation/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Hangs on a page's search field: marks it and knows its clear button.
class SearchRole : public QObject {
public:
    SearchRole(QLineEdit *field, QAbstractButton *clear) : QObject(field), clear(clear) {
        setObjectName(QStringLiteral("pageSearchRole"));
    }
    QPointer<QAbstractButton> clear;
};

SearchRole *roleOf(const QLineEdit *field) {
    return field->findChild<SearchRole *>(QStringLiteral("pageSearchRole"),
                                          Qt::FindDirectChildrenOnly);
}
} // namespace

AppKeyboard::AppKeyboard(Navigator *navigator, QObject *parent)
    : QObject(parent), _navigator(navigator) {
    qApp->installEventFilter(this);
}

AppKeyboard::~AppKeyboard() {
    qApp->removeEventFilter(this);
}

void AppKeyboard::setSearchField(QLineEdit *field, QAbstractButton *clearButton) {
    if (!field)
        return;
    if (SearchRole *role = roleOf(field)) {
        role->clear = clearButton;
        return;
    }
    new SearchRole(field, clearButton);
}

QWidget *AppKeyboard::currentPage() const {
    if (!_navigator || _navigator->topIsDialog())
        return nullptr;
    return _navigator->top();
}

QLineEdit *AppKeyboard::currentSearchField() const {
    QWidget *page = currentPage();
    if (!page)
        return nullptr;
    const auto fields = page->findChildren<QLineEdit *>();
    for (QLineEdit *field : fields)
        if (roleOf(field) && field->isVisibleTo(page) && field->isEnabled())
            return field;
    return nullptr;
}

bool AppKeyboard::focusSearch() {
    QLineEdit *field = currentSearchField();
    if (!field)
        return false;
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    return true;
}

bool AppKeyboard::escape() {
    if (!currentPage())
        return false;
    if (QLineEdit *field = currentSearchField(); field && !field->text().isEmpty()) {
        SearchRole *role = roleOf(field);
        if (role->clear && role->clear->isEnabled()) {
            role->clear->click();
        } else {
            field->clear();
            Q_EMIT field->textEdited(QString());
        }
        return true;
    }
    return goBack();
}

bool AppKeyboard::goBack() {
    // The back buttons of the pages pop the page they are on; the first page has none.
    if (!currentPage() || _navigator->depth() < 2)
        return false;
    return _navigator->pop();
}

bool AppKeyboard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !_navigator)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    enum class Action { none, search, escape, back } action = Action::none;
    if (key->key() == Qt::Key_F && modifiers == Qt::ControlModifier)
        action = Action::search;
    else if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        action = Action::escape;
    else if ((key->key() == Qt::Key_Left && modifiers == Qt::AltModifier) ||
             (key->key() == Qt::Key_Back && modifiers == Qt::NoModifier))
        action = Action::back;
    if (action == Action::none)
        return false;

    // Only keys meant for the page on top: sent to it or to something inside it, or to the
    // window around the navigator while nothing has the focus. Pop-up menus and dialogs keep
    // their own keys.
    auto *target = static_cast<QWidget *>(watched);
    QWidget *page = currentPage();
    if (!page)
        return false;
    const bool forPage = target == page || page->isAncestorOf(target) || target == _navigator ||
                         target->isAncestorOf(_navigator);
    if (!forPage)
        return false;
    // One step per press: a held key does not leave page after page.
    if (key->isAutoRepeat() && action != Action::search)
        return true;
    switch (action) {
    case Action::search:
        return focusSearch();
    case Action::escape:
        return escape();
    case Action::back:
        return goBack();
    case Action::none:
        break;
    }
    return false;
}
