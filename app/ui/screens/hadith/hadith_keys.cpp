/*
 * Turns key presses, clicks and context-menu requests on a hadith view, its list and the list's
 * viewport into actions on the focused card or the whole view. A reading key is first claimed at
 * ShortcutOverride and then arrives as a KeyPress, where handleKey carries it out; both stages ask
 * isReadingKey, so they agree on which keys are taken. Movement keys need the list itself to have
 * the focus. Clicks and menus set the same focused card that the keys act on.
 */
#include "ui/screens/hadith/hadith_keys.h"

#include "core/bloc_registry.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "utils/interface_text.h"
#include "utils/settings/slider_value.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace {

// Ignored so that Ctrl with plus or minus on the numeric keypad compares equal to plain Ctrl.
constexpr Qt::KeyboardModifiers kIgnored = Qt::KeypadModifier;

Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event) {
    return event->modifiers() & ~kIgnored;
}

} // namespace

// The view is the QObject parent and so deletes this object with itself.
HadithViewKeys::HadithViewKeys(HadithView *view, HadithCardFocus *focus)
    : QObject(view), _view(view), _focus(focus) {
    HadithListArea *list = _view->listArea();
    list->setFocusPolicy(Qt::StrongFocus);
    // The list rings its focused card itself; a ring around the whole list would double it.
    list->setProperty("focusRingOwn", true);
    list->installEventFilter(this);
    // A scroll area gets its mouse and context-menu events on the viewport but its keys on the
    // list, so both need the filter.
    list->viewport()->installEventFilter(this);
    _view->installEventFilter(this);
}

// An empty function switches its arrow key off: isReadingKey then does not claim it, and the key
// stays free for others.
void HadithViewKeys::setBaabSteps(std::function<void()> previous, std::function<void()> next) {
    _previous = std::move(previous);
    _next = std::move(next);
}

// Builds the menu without showing it; the caller decides on its lifetime. The actions keep the
// card's index from this moment.
QMenu *HadithViewKeys::cardMenu(int card, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("hadithCardMenu"));
    QAction *copy = menu->addAction(t(QStringLiteral("Nusxa olish")));
    copy->setObjectName(QStringLiteral("copyHadith"));
    // Guarded, because the menu may have another parent and an action could fire after the view is
    // gone.
    QPointer<HadithView> view(_view);
    connect(copy, &QAction::triggered, menu, [view, card] {
        if (view)
            view->copyCard(card);
    });
    QAction *save = menu->addAction(t(QStringLiteral("Rasm sifatida saqlash")));
    save->setObjectName(QStringLiteral("savePicture"));
    connect(save, &QAction::triggered, menu, [view, card] {
        if (view)
            view->savePicture(card);
    });
    QAction *copyPicture = menu->addAction(t(QStringLiteral("Rasmni nusxalash")));
    copyPicture->setObjectName(QStringLiteral("copyPicture"));
    connect(copyPicture, &QAction::triggered, menu, [view, card] {
        if (view)
            view->copyPicture(card);
    });
    return menu;
}

bool HadithViewKeys::isReadingKey(const QKeyEvent *event) const {
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    const int key = event->key();
    // Shift is allowed here because on many keyboard layouts plus is typed as Shift and the equals
    // key.
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return true;
        default:
            break;
        }
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_C)
        return true;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C:
        case Qt::Key_D:
        case Qt::Key_E:
        case Qt::Key_P:
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return true;
        case Qt::Key_Left:
            return bool(_previous);
        case Qt::Key_Right:
            return bool(_next);
        default:
            return false;
        }
    }
    return false;
}

bool HadithViewKeys::handleKey(const QKeyEvent *event) {
    HadithListArea *list = _view->listArea();
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    const int key = event->key();
    const int focused = _focus->focusedCard();
    const int count = list->cardCount();

    // Keys for a card are used up even when no card is focused (-1), so they do not go on to
    // another handler.
    if (isReadingKey(event)) {
        switch (key) {
        case Qt::Key_C:
            if (focused >= 0) {
                if (mods & Qt::ShiftModifier)
                    _view->copyPicture(focused);
                else
                    _view->copyCard(focused);
            }
            return true;
        case Qt::Key_D:
            if (focused >= 0)
                _view->toggleBookmark(focused);
            return true;
        case Qt::Key_E:
            if (focused >= 0 && list->notes())
                list->openNoteEditor(focused);
            return true;
        case Qt::Key_P:
            _view->exportPdf();
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            changeUzbekSize(+1);
            return true;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            changeUzbekSize(-1);
            return true;
        case Qt::Key_Left:
            // Safe to call without a test, since isReadingKey lets this key through only when the
            // function is set.
            _previous();
            return true;
        case Qt::Key_Right:
            _next();
            return true;
        default:
            return false;
        }
    }
    // The keys below act only while the list has the keyboard focus.
    if (!list->hasFocus())
        return false;
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Down:
            // Down on the last card stays there through the clamping in setFocusedCard, and the
            // key is still used up; Tab differs by leaving the list.
            _focus->setFocusedCard(focused + 1);
            return true;
        case Qt::Key_Up:
            _focus->setFocusedCard(focused - 1);
            return true;
        case Qt::Key_Tab:
            // With five cards, Tab moves on from cards 0 to 3 and leaves the list from card 4.
            // With no cards it leaves at once, so keyboard users are not held here.
            if (focused < 0 || focused >= count - 1)
                return false; // on to the next control
            _focus->setFocusedCard(focused + 1);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            QScrollBar *bar = list->verticalScrollBar();
            bar->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                       : QAbstractSlider::SliderPageStepSub);
            // The page is scrolled first and the focus then follows to the top card. Revealing it
            // is turned off, as that could scroll the list back.
            _focus->setFocusedCard(list->topCard(), false);
            return true;
        }
        case Qt::Key_Home:
            list->verticalScrollBar()->setValue(0);
            _focus->setFocusedCard(0, false);
            return true;
        case Qt::Key_End:
            // Not revealed, because the next line scrolls to the very end itself.
            _focus->setFocusedCard(count - 1, false);
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            return true;
        default:
            return false;
        }
    }
    // Shift+Tab usually arrives as Backtab with Shift still set, so it is handled outside the
    // branch for keys without modifiers.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
        if (focused <= 0)
            return false; // back to the previous control
        _focus->setFocusedCard(focused - 1);
        return true;
    }
    return false;
}

// Moves the Uzbek text size by whole slider steps; without a slider in the registry nothing
// happens.
void HadithViewKeys::changeUzbekSize(int steps) {
    BlocRegistry *registry = BlocRegistry::current();
    SliderValue *sizes = registry ? registry->get<SliderValue>() : nullptr;
    if (!sizes)
        return;
    // If the range were 1 to 10 in 18 divisions, a step would be 0.5: a size of 3.2 lies at 4.4
    // steps, rounds to 4, and one step up gives 1 + 5 x 0.5 = 3.5.
    const double step = (SliderValue::kMaxSize - SliderValue::kMinSize) / SliderValue::kDivisions;
    // On the sliders' grid, one step further, within the range.
    const double onGrid =
        std::round((sizes->uzValue() - SliderValue::kMinSize) / step) + double(steps);
    const double size = std::clamp(SliderValue::kMinSize + onGrid * step, SliderValue::kMinSize,
                                   SliderValue::kMaxSize);
    // At either end the clamped size equals the present one, so no change is sent. The tolerance
    // absorbs floating-point rounding.
    if (std::abs(size - sizes->uzValue()) > 1e-9)
        sizes->uzIncrement(size);
}

bool HadithViewKeys::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The filter sees every event of three objects, so the kinds it has no use for are passed on
    // at once.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
        type != QEvent::ContextMenu && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    HadithListArea *list = _view->listArea();
    switch (type) {
    case QEvent::MouseButtonPress:
        // A click on a card makes it the focused one (what Ctrl+C and Ctrl+D act on).
        if (watched == list->viewport()) {
            const int card = list->cardAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (card >= 0)
                _focus->setFocusedCard(card, false);
        }
        break;
    case QEvent::ShortcutOverride: {
        // The reading keys are the view's own while it has the focus: no shortcut takes them.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isReadingKey(key)) {
            // Accepting this event tells Qt to deliver the key as an ordinary KeyPress instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (watched == list || watched == _view) {
            if (handleKey(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        if (watched == list->viewport()) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            const int card = list->cardAt(menuEvent->pos());
            if (card < 0)
                break;
            // Focused before the menu opens, so the card the menu acts on is also the one later
            // keys use.
            _focus->setFocusedCard(card, false);
            list->setFocus(Qt::PopupFocusReason);
            QMenu *menu = cardMenu(card, _view);
            // popup returns at once and the menu's parent is the view, so without this each closed
            // menu would stay in memory until the view goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuEvent->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
