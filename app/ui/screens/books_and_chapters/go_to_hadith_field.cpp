/*
 * Builds a one-line number entry in a rounded box with a message label below it, and reports what
 * was typed without judging it. Enter emits numberEntered with the raw text, and the receiver
 * answers through showMessage. The constructor creates the widgets, then restyle and retranslate
 * give them sizes, colours and words; restyle runs again on every theme or screen size change,
 * while retranslate has to be called from outside. The edit has no frame, so paintEvent draws the
 * fill and the outline, and the event filter asks for a repaint when focus comes or goes.
 */
#include "ui/screens/books_and_chapters/go_to_hadith_field.h"

#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kMessageRed(0xDD, 0x4B, 0x4B);
} // namespace

GoToHadithField::GoToHadithField(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("goToHadith"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _box = new QWidget(this);
    auto *row = new QHBoxLayout(_box);
    _edit = new QLineEdit(_box);
    _edit->setObjectName(QStringLiteral("goToHadithEdit"));
    _edit->setFrame(false);
    _edit->setMaxLength(12);
    // A hint to on-screen keyboards only: letters can still be typed or pasted, so a receiver of
    // numberEntered must cope with any text of up to 12 characters, the empty one included.
    _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The field draws its own orange border while it has the focus.
    _edit->setProperty("focusRingOwn", true);
    _edit->installEventFilter(this);
    row->addWidget(_edit);
    column->addWidget(_box);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("goToHadithMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    _message->hide();
    column->addWidget(_message);

    connect(_edit, &QLineEdit::returnPressed, this,
            [this] { Q_EMIT numberEntered(_edit->text()); });
    // textEdited comes from the user's edits and not from setText, so filling the field from code
    // leaves the message standing.
    connect(_edit, &QLineEdit::textEdited, this, [this] { showMessage(QString()); });
    connect(&myTheme(), &CustomTheme::changed, this, [this] { restyle(); });
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { restyle(); });
    restyle();
    retranslate();
}

void GoToHadithField::showMessage(const QString &message) {
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
}

// isVisible is also false while a parent is hidden, so this returns an empty string then even if
// the label still holds a text.
QString GoToHadithField::message() const {
    return _message->isVisible() ? _message->text() : QString();
}

void GoToHadithField::retranslate() {
    _edit->setPlaceholderText(t(QStringLiteral("Hadis №")));
    _edit->setToolTip(t(QStringLiteral("Hadis raqami bo‘yicha o‘tish (Ctrl+G)")));
    _edit->setAccessibleName(t(QStringLiteral("Hadis raqami")));
}

void GoToHadithField::restyle() {
    const AppTheme &theme = myTheme().theme();
    auto *row = static_cast<QHBoxLayout *>(_box->layout());
    row->setContentsMargins(du::wi(12), du::hi(6), du::wi(8), du::hi(6));
    // The height is fixed on the box but only the width on the whole field, so a wrapped message
    // can make the field grow downwards.
    _box->setFixedHeight(du::hi(52));
    setFixedWidth(du::wi(120));
    _edit->setFont(fonts::interfaceFont(du::ri(15)));
    QPalette palette = _edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.onBackground);
    palette.setColor(QPalette::PlaceholderText, kGrey);
    _edit->setPalette(palette);
    _message->setFont(fonts::interfaceFont(du::ri(12), fonts::medium));
    palette = _message->palette();
    palette.setColor(QPalette::WindowText, kMessageRed);
    _message->setPalette(palette);
    update();
}

bool GoToHadithField::eventFilter(QObject *watched, QEvent *event) {
    // The event is only observed: the base class returns false, and the edit still handles its own
    // focus change.
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void GoToHadithField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const double width = focused ? 1.5 : 1.0;
    // The pen is centred on the path, so the box is drawn in by half the pen's width: 0.75 on each
    // side for the focused 1.5, which keeps the outline from being cut off.
    const QRectF box =
        QRectF(_box->geometry()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, du::r(12), du::r(12));
    painter.fillPath(path, myTheme().theme().scaffoldBackground);
    painter.setPen(QPen(focused ? kAccentOrange : kGrey.lighter(120), width));
    painter.drawPath(path);
}
