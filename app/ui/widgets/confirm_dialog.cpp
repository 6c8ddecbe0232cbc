/*
 * Builds a yes-or-no question in a dialog panel: an optional picture, the message, an optional
 * detail line and two buttons. Message, detail and button titles are kept untranslated and passed
 * through t() by retranslate(), which runs at construction, on a new detail and on a change of
 * interface text. Sizes, fonts and colours are applied separately by restyle(). Both answers close
 * the dialog, and only the confirming one goes on to run the callback.
 */
#include "ui/widgets/confirm_dialog.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/spacer.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QColor kBadgeRed(0xE4, 0x2B, 0x2B, 26); // #E42B2B at 10 %
// The dialog has no radius of its own in the design; this is the toolkit's dialog corner.
constexpr double kPanelRadius = 28;
} // namespace

// One of the two answers: a bordered block of fixed width with a centred label.
class ConfirmChoiceButton : public QAbstractButton {
public:
    // title is the untranslated text and stays as given; text() holds its translation once
    // retranslate() has run.
    ConfirmChoiceButton(const QString &title, bool filled, QWidget *parent)
        : QAbstractButton(parent), _title(title), _filled(filled) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    QString title() const { return _title; }
    void retranslate() {
        setText(t(_title));
        update();
    }
    // The font is set first because the height is measured from it: a 24 px line with 12 px above
    // and below makes 48. The width does not follow the text, so both buttons stay equally wide in
    // every language.
    void restyle() {
        setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
        setFixedSize(du::wi(180), QFontMetrics(font()).height() + 2 * du::hi(12));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = du::r(10);
        // Half a pixel in on each side, so that the 1 px outline is not cut off at the widget's
        // edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        if (_filled)
            painter.fillPath(shape, kAccentOrange);
        // Pressed is tested before hovered, since a button held down is usually under the mouse
        // too. The filled button is darkened or lightened, the bordered one gets a faint or
        // fainter wash of orange. The outline and the label are drawn afterwards, so the tint does
        // not cover them.
        if (isDown())
            painter.fillPath(shape, _filled ? QColor(0, 0, 0, 36) : QColor(0xFF, 0x98, 0x25, 40));
        else if (underMouse())
            painter.fillPath(shape,
                             _filled ? QColor(255, 255, 255, 28) : QColor(0xFF, 0x98, 0x25, 20));
        painter.setPen(QPen(kAccentOrange, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.setPen(_filled ? QColor(Qt::white) : kAccentOrange);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // WA_Hover makes these events arrive; the painting reads underMouse(), so it has to be
    // repeated when the mouse comes or goes.
    bool event(QEvent *event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }

private:
    QString _title;
    bool _filled;
};

namespace {
// The red circle behind the picture.
class Badge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBadgeRed);
        // The width and height can be scaled by different factors, so the circle takes the shorter
        // side and is centred instead of becoming an ellipse.
        const double side = std::min(width(), height());
        painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    }
};
} // namespace

// All texts, sizes and colours are left out while the widgets are put together; the two calls at
// the end fill them in, and both need every widget to exist.
ConfirmDialog::ConfirmDialog(const QString &message, std::function<void()> onConfirm,
                             const QString &iconAsset, QWidget *parent)
    : DialogRoute(parent), _message(message), _iconAsset(iconAsset),
      _onConfirm(std::move(onConfirm)), _messageLabel(new QLabel(panel())),
      _yes(new ConfirmChoiceButton(QStringLiteral("Ha"), false, panel())),
      _no(new ConfirmChoiceButton(QStringLiteral("Йўқ"), true, panel())) {
    auto *column = new QVBoxLayout(panel());
    // The layouts add no spacing of their own, so the distances come only from the spacers and the
    // margins set in restyle().
    column->setSpacing(0);
    // Without a picture neither the badge nor the gap below it is created, so the message moves to
    // the top of the panel; restyle() checks for the badge for the same reason.
    if (!_iconAsset.isEmpty()) {
        _badge = new Badge(panel());
        auto *badgeLayout = new QVBoxLayout(_badge);
        badgeLayout->setSpacing(0);
        _icon = new SvgIcon(_iconAsset, _badge);
        badgeLayout->addWidget(_icon);
        column->addWidget(_badge, 0, Qt::AlignHCenter);
        _iconGap = Spacer::height(24, panel());
        column->addWidget(_iconGap, 0, Qt::AlignHCenter);
    }
    _messageLabel->setAlignment(Qt::AlignCenter);
    // Plain text shows characters such as < as they are; the label would otherwise guess whether
    // the message is markup.
    _messageLabel->setTextFormat(Qt::PlainText);
    column->addWidget(_messageLabel, 0, Qt::AlignHCenter);
    _detailLabel = new QLabel(panel());
    _detailLabel->setObjectName(QStringLiteral("confirmDetail"));
    _detailLabel->setAlignment(Qt::AlignCenter);
    _detailLabel->setTextFormat(Qt::PlainText);
    // Stays hidden until setDetail() brings a text. Its distance from the message is a margin
    // inside the label, so a hidden detail leaves no gap behind.
    _detailLabel->hide();
    column->addWidget(_detailLabel, 0, Qt::AlignHCenter);
    _buttonGap = Spacer::height(32, panel());
    column->addWidget(_buttonGap, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(_yes);
    _between = Spacer::width(16, panel());
    row->addWidget(_between);
    row->addWidget(_no);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);

    connect(_yes, &QAbstractButton::clicked, this, &ConfirmDialog::confirm);
    connect(_no, &QAbstractButton::clicked, this, &ConfirmDialog::decline);
    setCancelButton(_no);
    onInterfaceTextChanged(this, [this] { retranslate(); });
    retranslate();
    restyle();
}

// An empty detail hides the line again. The visibility is changed before retranslate(), so that
// the relayout at its end already counts the label in or out.
void ConfirmDialog::setDetail(const QString &detail) {
    _detail = detail;
    _detailLabel->setVisible(!detail.isEmpty());
    retranslate();
}

QAbstractButton *ConfirmDialog::yesButton() const {
    return _yes;
}

QAbstractButton *ConfirmDialog::noButton() const {
    return _no;
}

// Runs the callback at most once: a second click finds the dialog closed and returns. If
// closeDialog() leaves the dialog open, the callback is not run at all. It is called through a
// local copy, which stays valid whatever happens to the dialog meanwhile.
void ConfirmDialog::confirm() {
    if (isClosed())
        return;
    // The dialog is gone from the navigator before onConfirm runs, so that onConfirm can open
    // another dialog or navigate; the object itself is deleted later by the navigator.
    const std::function<void()> onConfirm = _onConfirm;
    closeDialog();
    if (isClosed() && onConfirm)
        onConfirm();
}

void ConfirmDialog::decline() {
    closeDialog();
}

void ConfirmDialog::retranslate() {
    _messageLabel->setText(t(_message));
    _detailLabel->setText(t(_detail));
    // Announced by its question.
    setAccessibleName(t(_message).simplified());
    setAccessibleDescription(t(_detail));
    _yes->retranslate();
    _no->retranslate();
    // The new texts may need more or less room than the old ones, so the panel is laid out after
    // all of them are set.
    relayoutPanel();
}

// The base goes first, so the radius and margins set here are applied after whatever it does.
void ConfirmDialog::restyle() {
    DialogRoute::restyle();
    setPanelRadius(kPanelRadius);
    panel()->layout()->setContentsMargins(du::wi(32), du::hi(36), du::wi(32), du::hi(36));
    const AppTheme &theme = myTheme().theme();
    // A copy, so the heavier weight set below applies to this message and not to the theme's own
    // headline style.
    TextStyle style = theme.text.headlineLarge;
    style.weight = 500;
    _messageLabel->setFont(style.font());
    QPalette palette = _messageLabel->palette();
    palette.setColor(QPalette::WindowText, style.color);
    _messageLabel->setPalette(palette);
    TextStyle detail = theme.text.headlineSmall;
    _detailLabel->setFont(detail.font());
    _detailLabel->setContentsMargins(0, du::hi(12), 0, 0);
    QPalette detailPalette = _detailLabel->palette();
    detailPalette.setColor(QPalette::WindowText, detail.color);
    _detailLabel->setPalette(detailPalette);
    if (_badge) {
        const int padding = du::ri(16);
        // Before scaling, 16 px of padding on both sides of a 40 px picture make a 72 px circle.
        _badge->layout()->setContentsMargins(padding, padding, padding, padding);
        _icon->setFixedSize(du::wi(40), du::hi(40));
    }
    _yes->restyle();
    _no->restyle();
}
