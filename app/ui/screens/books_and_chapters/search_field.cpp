/*
 * Puts a search picture, a line edit and a clear button inside one rounded frame that the widget
 * paints itself. The edit and the button report through the signals textEdited and clearPressed,
 * and the owner decides what to do with them. Sizes, fonts and colours are all set in restyle,
 * which runs at construction and again when the theme or the screen scale changes. The frame
 * follows the edit's focus, which is watched through an event filter.
 */
#include "ui/screens/books_and_chapters/search_field.h"

#include "ui/widgets/app_keyboard.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
const QColor kFocusOrange(0xFF, 0x98, 0x25);
const QColor kGrey(0x9E, 0x9E, 0x9E);
} // namespace

SearchField::SearchField(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    _icon = new SvgIcon(QStringLiteral("assets/svg/search.svg"), this);
    _icon->setTint(kGrey);
    _edit = new QLineEdit(this);
    _edit->setFrame(false);
    _edit->installEventFilter(this);
    _clear = new QToolButton(this);
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setAutoRaise(true);
    // Focus by Tab only: a mouse click on the button leaves the focus in the edit, so typing can
    // go on.
    _clear->setFocusPolicy(Qt::TabFocus);
    _clear->setVisible(false);
    a11y::setName(_clear, QStringLiteral("Tozalash"));
    a11y::setName(_edit, QStringLiteral("Qidirish"));
    // The ring of keyboard focus goes around the whole outline, and stands for its orange.
    setProperty("focusRingFrame", true);
    // paintEvent chooses the frame by the ring's keyboard mode, so a change of mode needs a
    // repaint even when the focus stays where it is.
    if (FocusRing *ring = FocusRing::instance())
        connect(ring, &FocusRing::keyboardModeChanged, this, [this] { update(); });
    AppKeyboard::setSearchField(_edit, _clear);
    row->addWidget(_icon);
    row->addWidget(_edit, 1);
    row->addWidget(_clear);

    // textChanged also fires when code sets the text, so the button always matches the content.
    // The signal forwarded below is textEdited, which fires only for the user's edits, so setting
    // the text from code does not report a search.
    connect(_edit, &QLineEdit::textChanged, this,
            [this](const QString &text) { _clear->setVisible(!text.isEmpty()); });
    connect(_edit, &QLineEdit::textEdited, this, &SearchField::textEdited);
    // A click is only reported; the text is not emptied here, which is left to whoever receives
    // clearPressed.
    connect(_clear, &QToolButton::clicked, this, &SearchField::clearPressed);
    connect(&myTheme(), &CustomTheme::changed, this, [this] { restyle(); });
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { restyle(); });
    restyle();
}

void SearchField::setHint(const QString &hint) {
    _edit->setPlaceholderText(hint);
}

void SearchField::restyle() {
    const AppTheme &theme = myTheme().theme();
    // The cast relies on the constructor having installed a QHBoxLayout, so another kind of layout
    // there needs a change here too.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(du::wi(14), du::hi(6), du::wi(8), du::hi(6));
    row->setSpacing(du::wi(10));
    const int icon = du::ri(20);
    _icon->setFixedSize(icon, icon);
    _edit->setFont(fonts::arabicFont(du::ri(18)));
    QPalette palette = _edit->palette();
    // The edit's own background is transparent so that the rounded fill drawn by paintEvent shows
    // through it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.onBackground);
    palette.setColor(QPalette::PlaceholderText, kGrey);
    _edit->setPalette(palette);
    // The icon is a rendered picture with its size and pixel ratio fixed, so it is made anew
    // whenever the icon size changes.
    _clear->setIcon(QIcon(SvgIcon::render(QStringLiteral("assets/svg/close-circle.svg"),
                                          QSize(icon, icon), kGrey, devicePixelRatioF())));
    _clear->setIconSize(QSize(icon, icon));
    setFixedHeight(du::hi(52));
    update();
}

// Focus events go to the edit and not to this widget, whose frame depends on them. The event is
// only observed and still reaches the edit.
bool SearchField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // While the keyboard's ring goes round the field, it is the field's one orange frame.
    const FocusRing *ring = FocusRing::instance();
    const bool ringed = ring && ring->keyboardMode() && ring->target() == this;
    const bool focused = _edit->hasFocus() && !ringed;
    const double width = focused ? 1.5 : 1.0;
    // A pen is centred on its path, so the box is inset by half the pen's width to keep the whole
    // stroke inside the widget: 0.75 on each side for the focused 1.5 outline.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, du::r(12), du::r(12));
    painter.fillPath(path, myTheme().theme().scaffoldBackground);
    painter.setPen(QPen(focused ? kFocusOrange : kGrey.lighter(120), width));
    painter.drawPath(path);
}
