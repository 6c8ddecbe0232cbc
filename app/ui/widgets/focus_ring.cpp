#include "ui/widgets/focus_ring.h"

#include "utils/constants/theme/custom_theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

namespace {
QPointer<FocusRing> theRing;

// The widget the ring goes around for focused: the nearest ancestor that asks to carry it.
class RingWidget : public QWidget {
public:
    explicit RingWidget(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QPointer<QWidget> target;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QVariant asked = target ? target->property("focusRingRadius") : QVariant();
        const double radius = (asked.isValid() ? asked.toDouble() : 6.0) + FocusRing::kGap;
        const double half = FocusRing::kWidth / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
        painter.setPen(QPen(kAccentOrange, FocusRing::kWidth));
        painter.drawPath(path);
    }
};

// Whether key writes into the focused text field (a letter, a digit, a blank, a deletion or a
// move of the cursor) rather than moving between controls.
bool isTyping(const QKeyEvent *key) {
    QWidget *focused = QApplication::focusWidget();
    const bool editable =
        (qobject_cast<QLineEdit *>(focused) && !static_cast<QLineEdit *>(focused)->isReadOnly()) ||
        (qobject_cast<QTextEdit *>(focused) && !static_cast<QTextEdit *>(focused)->isReadOnly()) ||
        (qobject_cast<QPlainTextEdit *>(focused) &&
         !static_cast<QPlainTextEdit *>(focused)->isReadOnly());
    if (!editable)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}

QWidget *frameFor(QWidget *focused) {
    // A button inside a framed field (its clear button) carries its own ring.
    if (!qobject_cast<QAbstractButton *>(focused))
        for (QWidget *w = focused; w && !w->isWindow(); w = w->parentWidget())
            if (w->property("focusRingFrame").toBool())
                return w;
    // The viewport of a scroll area stands for the area.
    if (auto *area =
            qobject_cast<QAbstractScrollArea *>(focused ? focused->parentWidget() : nullptr);
        area && area->viewport() == focused)
        return area;
    return focused;
}
} // namespace

FocusRing *FocusRing::install() {
    if (!theRing)
        theRing = new FocusRing;
    return theRing;
}

FocusRing *FocusRing::instance() {
    return theRing;
}

FocusRing::FocusRing() : QObject(qApp) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
    connect(&myTheme(), &CustomTheme::changed, this, [this] {
        if (_ring)
            _ring->update();
    });
}

QWidget *FocusRing::target() const {
    return _ring && _ring->isVisible() ? _target.data() : nullptr;
}

QWidget *FocusRing::ring() const {
    return _ring && _ring->isVisible() ? _ring.data() : nullptr;
}

void FocusRing::hide() {
    if (_ring)
        _ring->hide();
}

void FocusRing::setKeyboard(bool keyboard) {
    if (keyboard == _keyboard)
        return;
    _keyboard = keyboard;
    Q_EMIT keyboardModeChanged(keyboard);
}

void FocusRing::follow(QWidget *focused) {
    QWidget *frame = focused ? frameFor(focused) : nullptr;
    // A control that draws its own focus (a list ringing its focused item) takes none here.
    if (frame && frame->property("focusRingOwn").toBool())
        frame = nullptr;
    // The application's event filter already sees the target's moves and resizes.
    _target = frame;
    place();
}

void FocusRing::place() {
    QWidget *parent = _target ? _target->parentWidget() : nullptr;
    if (!_keyboard || !parent || !_target->isVisible() || _target->isWindow()) {
        hide();
        return;
    }
    // The ring goes into the nearest ancestor with room for it (a control that fills its
    // parent, like a menu entry, would have its ring cut off), but never out of the viewport of
    // a scrolling area, where it would stand over the area's edge.
    const int margin = kGap + kWidth;
    QRect ringRect = _target->geometry().adjusted(-margin, -margin, margin, margin);
    while (!parent->rect().contains(ringRect) && parent->parentWidget() && !parent->isWindow()) {
        const auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent)
            break;
        ringRect.translate(parent->pos());
        parent = parent->parentWidget();
    }
    if (!_ring)
        _ring = new RingWidget(parent);
    else if (_ring->parentWidget() != parent)
        _ring->setParent(parent);
    static_cast<RingWidget *>(_ring.data())->target = _target;
    _ring->setGeometry(ringRect);
    _ring->raise();
    _ring->show();
    _ring->update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        _hidingFocus = false;
        // Modifier keys alone (the Ctrl of a shortcut being held) change nothing, nor does
        // writing into a text field: only moving with the keyboard shows the ring.
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        if (code != Qt::Key_Control && code != Qt::Key_Shift && code != Qt::Key_Alt &&
            code != Qt::Key_Meta && !_keyboard && !isTyping(key)) {
            setKeyboard(true);
            if (QWidget *focused = QApplication::focusWidget())
                follow(focused);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (_keyboard) {
            setKeyboard(false);
            hide();
        }
        break;
    case QEvent::FocusIn: {
        // The same focus change also reaches objects that watch the widget (the style).
        if (!watched->isWidgetType())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Hiding the focused control (a tile's button after its volume was deleted, a dialog
        // that closes) passes the focus on as Tab would; the reader pressed nothing.
        const bool passedOn = std::exchange(_hidingFocus, false);
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
             reason == Qt::ShortcutFocusReason) &&
            !passedOn)
            setKeyboard(true);
        else if (reason == Qt::MouseFocusReason)
            setKeyboard(false);
        follow(static_cast<QWidget *>(watched));
        break;
    }
    case QEvent::Hide:
        if (watched->isWidgetType()) {
            QWidget *focused = QApplication::focusWidget();
            auto *hidden = static_cast<QWidget *>(watched);
            if (focused && (focused == hidden || hidden->isAncestorOf(focused)))
                _hidingFocus = true;
        }
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        // The target, or something around it, moved.
        if (_target && watched->isWidgetType() && watched != _ring.data() &&
            (watched == _target.data() || static_cast<QWidget *>(watched)->isAncestorOf(_target)))
            place();
        break;
    default:
        break;
    }
    return false;
}
