/*
 * Composes a single-line form input out of a frameless editor, an error label and an outline and
 * label painted by hand. Focus and text changes both arrive at updateFloat(), which moves one
 * progress number between 0 and 1; painting derives the label's place, size and colour and the gap
 * in the outline from that number. Everything is positioned from boxRect(), whose top depends on
 * the label font. validate() stores the error that the size hint, the border colour and the error
 * line then read. A theme change or window rescale runs restyle(), which sets the fonts before
 * placing the children, since their heights come from the fonts.
 */
#include "ui/widgets/app_text_field.h"

#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>

namespace {
// The box follows the toolkit's outlined field: 56 px tall, 12 px of room at the sides, text
// at 16 px, the floating label at three quarters of that, an error line at 12 px. Above the
// box is room for the upper half of the floating label.
constexpr int kBoxHeight = 56;
constexpr int kSidePadding = 12;
// Width kept free at the right end for the trailing widget, and also the largest width and height
// that widget may take.
constexpr int kSuffixSlot = 48;
constexpr int kEditorMargin = 2;
constexpr double kTextPx = 16;
constexpr double kFloatScale = 0.75;
constexpr double kErrorPx = 12;
constexpr int kErrorGap = 4;
// Room left in the outline on each side of the floating label.
constexpr double kGapPadding = 4;
constexpr int kFloatMs = 150;
// The focused outline is not scaled with the window.
constexpr double kFocusedRadius = 4;
constexpr double kBorderWidth = 1;

const QColor kLabelGrey(0x6F, 0x79, 0x77);

// Multiplies the alpha the colour already has instead of replacing it, so dimming adds up: the
// resting grey at 0.24, halved for a disabled field, ends at 0.12.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Mixes all four channels, alpha included. t is not limited here, so the caller has to keep it
// within 0 to 1 for the result to be a valid colour.
QColor lerp(const QColor &a, const QColor &b, double t) {
    auto mix = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

QFont poppins(double px, int weight = 400) {
    return fonts::interfaceFont(px, weight);
}
} // namespace

AppTextField::AppTextField(const QString &label, QWidget *parent)
    : QWidget(parent), _edit(new QLineEdit(this)), _errorLabel(new QLabel(this)),
      _float(new QVariantAnimation(this)), _label(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    // Focus given to the field, by Tab or setFocus(), lands in the editor; that is why isFocused()
    // asks the editor and not this widget.
    setFocusProxy(_edit);
    // The field's focused outline is its focus ring: no second one inside it.
    _edit->setProperty("focusRingOwn", true);
    // The field paints the outline itself, so the editor's own frame would show as a second one
    // inside it.
    _edit->setFrame(false);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    _edit->installEventFilter(this);
    _errorLabel->hide();
    _float->setDuration(kFloatMs);
    // The only place where a running animation touches the field: each step stores the progress
    // and asks for a repaint, and paintEvent() works out the rest.
    connect(_float, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _floatProgress = value.toDouble();
        update();
    });
    // The editor reports typed and programmatic changes alike, so setText() also floats the label
    // and emits textChanged.
    connect(_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateFloat();
        Q_EMIT textChanged(text);
    });
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &AppTextField::restyle);
    connect(&myTheme(), &CustomTheme::changed, this, &AppTextField::restyle);
    applyInputHints();
    // Needs every child to exist, as it sets their fonts and palettes and then places them.
    restyle();
    _floatProgress = isLabelFloating() ? 1 : 0;
}

QString AppTextField::text() const {
    return _edit->text();
}

void AppTextField::setText(const QString &text) {
    _edit->setText(text);
}

void AppTextField::setLabel(const QString &label) {
    _label = label;
    _edit->setAccessibleName(label);
    update();
}

void AppTextField::setObscureText(bool obscure) {
    _obscure = obscure;
    // The hints depend on the obscure flag as well as on the keyboard type, so they are rebuilt
    // after the flag changes.
    _edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    applyInputHints();
}

void AppTextField::setKeyboardType(KeyboardType type) {
    _keyboardType = type;
    applyInputHints();
}

// Builds the hints from scratch out of both _keyboardType and _obscure, so the two setters can be
// called in any order. Starting from none also drops the hints of the previous type.
void AppTextField::applyInputHints() {
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (_keyboardType) {
    case KeyboardType::text:
        break;
    case KeyboardType::number:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::emailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::url:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    case KeyboardType::visiblePassword:
        hints = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        break;
    }
    // Added to the hints of the type, not put in their place: an obscured number field still asks
    // for a numeric keyboard.
    if (_obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                 Qt::ImhNoAutoUppercase;
    _edit->setInputMethodHints(hints);
}

// The previous widget is deleted here, so callers must not keep using a pointer to it. Passing the
// current one again has to return early, or the widget would be deleted and then installed.
void AppTextField::setSuffixIcon(QWidget *icon) {
    if (icon == _suffix)
        return;
    delete _suffix;
    _suffix = icon;
    if (_suffix) {
        _suffix->setParent(this);
        _suffix->setCursor(Qt::PointingHandCursor);
        // setParent() hides a widget, so it has to be shown again explicitly.
        _suffix->show();
    }
    placeChildren();
}

void AppTextField::setBorderColor(std::optional<QColor> color) {
    _borderColor = color;
    update();
}

// An error is any value the validator returns, even an empty string; only nullopt passes. Layout
// and repaint are skipped when the result equals the last one, so repeated validation with the
// same outcome costs nothing visible.
bool AppTextField::validate() {
    const std::optional<QString> error = _validator ? _validator(_edit->text()) : std::nullopt;
    if (error != _error) {
        _error = error;
        _errorLabel->setText(error.value_or(QString()));
        _errorLabel->setVisible(error.has_value());
        // The size hint grows or shrinks by the error line, so the enclosing layout must ask for
        // it again.
        updateGeometry();
        placeChildren();
        update();
    }
    return !error.has_value();
}

bool AppTextField::isFocused() const {
    return _edit->hasFocus();
}

// Gives the state the label is heading for, not where it is drawn now: during the animation
// _floatProgress still lags behind this answer.
bool AppTextField::isLabelFloating() const {
    return isFocused() || !_edit->text().isEmpty();
}

// Sends the label to the place isLabelFloating() asks for. The animation starts from the current
// progress, so a change of direction at 0.4 turns back from 0.4 without a jump.
void AppTextField::updateFloat() {
    const double target = isLabelFloating() ? 1 : 0;
    // One is added to both sides because qFuzzyCompare() does not work against 0. A running
    // animation is never skipped: just after a start towards 1 the progress may still read 0, and
    // if focus is lost then, returning here would let the label float anyway.
    if (qFuzzyCompare(target + 1, _floatProgress + 1) &&
        _float->state() != QAbstractAnimation::Running)
        return;
    // Nobody sees a hidden field move, so it takes its final state at once and is already right
    // when it is first shown.
    if (!isVisible()) {
        _float->stop();
        _floatProgress = target;
        update();
        return;
    }
    _float->stop();
    _float->setStartValue(_floatProgress);
    _float->setEndValue(target);
    _float->start();
}

// Focus wins over everything else: a focused field shows the accent outline even while it has an
// error. Otherwise an error replaces the custom or grey colour, and disabling then halves the
// alpha of whichever was chosen.
AppTextField::Border AppTextField::currentBorder() const {
    if (isFocused())
        return {kAccentOrange, kFocusedRadius, kBorderWidth};
    QColor color = _borderColor.value_or(withAlpha(kLabelGrey, 0.24));
    if (_error)
        color = myTheme().theme().error;
    if (!isEnabled())
        color = withAlpha(color, 0.5);
    return {color, du::r(12), kBorderWidth};
}

QColor AppTextField::textColor() const {
    const QColor color = myTheme().theme().onSurface;
    return isEnabled() ? color : withAlpha(color, 0.38);
}

QFont AppTextField::labelFont() const {
    return poppins(kTextPx);
}

void AppTextField::restyle() {
    _edit->setFont(poppins(kTextPx));
    QPalette palette = _edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // A transparent base lets whatever lies behind the field show through the editor.
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text,
                         group == QPalette::Disabled ? withAlpha(myTheme().theme().onSurface, 0.38)
                                                     : myTheme().theme().onSurface);
        palette.setColor(group, QPalette::Highlight, withAlpha(kAccentOrange, 0.4));
        palette.setColor(group, QPalette::HighlightedText, myTheme().theme().onSurface);
    }
    _edit->setPalette(palette);
    _errorLabel->setFont(poppins(kErrorPx));
    QPalette errorPalette = _errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, myTheme().theme().error);
    _errorLabel->setPalette(errorPalette);
    updateGeometry();
    placeChildren();
    update();
}

// QRect::bottom() is the last row inside the box, hence the + 1. With a 24 px label font the room
// above is ceil(24 * 0.75 / 2) = 9, so the height is 9 + 56 = 65, plus the gap and one text line
// while an error is set.
QSize AppTextField::sizeHint() const {
    int height = boxRect().bottom() + 1;
    if (_error)
        height += kErrorGap + QFontMetrics(_errorLabel->font()).height();
    return {280, height};
}

// Leaves 40 px for the text: 64 px wide in all without a trailing widget, 112 px with one.
QSize AppTextField::minimumSizeHint() const {
    return {2 * kSidePadding + (_suffix ? kSuffixSlot : 0) + 40, sizeHint().height()};
}

void AppTextField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

QRect AppTextField::boxRect() const {
    // Room above the box for the upper half of the floating label.
    const int labelRoom = qCeil(QFontMetricsF(labelFont()).height() * kFloatScale / 2);
    return {0, labelRoom, width(), kBoxHeight};
}

// At a width of 300 the editor spans 10 to 288. With a 24 px icon it ends at 252, and the icon
// sits at 264, centred in the slot from 252 to 300.
void AppTextField::placeChildren() {
    const QRect box = boxRect();
    int right = width() - kSidePadding;
    if (_suffix) {
        // A widget without a layout or hint of its own has an invalid size hint; its current size
        // is used instead. The slot limit comes last, so it wins over the widget's minimum size.
        QSize side = _suffix->sizeHint().isValid() ? _suffix->sizeHint() : _suffix->size();
        side = side.expandedTo(_suffix->minimumSize())
                   .boundedTo(_suffix->maximumSize())
                   .boundedTo(QSize(kSuffixSlot, kSuffixSlot));
        _suffix->setGeometry(width() - kSuffixSlot + (kSuffixSlot - side.width()) / 2,
                             box.top() + (kBoxHeight - side.height()) / 2, side.width(),
                             side.height());
        right = width() - kSuffixSlot;
    }
    const int editHeight = _edit->sizeHint().height();
    // The editor keeps a small margin of its own before the text; the text starts where the
    // label does.
    _edit->setGeometry(kSidePadding - kEditorMargin, box.top() + (kBoxHeight - editHeight) / 2,
                       std::max(0, right - kSidePadding + kEditorMargin), editHeight);
    _errorLabel->setGeometry(kSidePadding, box.bottom() + 1 + kErrorGap,
                             std::max(0, width() - 2 * kSidePadding),
                             QFontMetrics(_errorLabel->font()).height());
}

// The font stays at full size and the scale shrinks the result: halfway, at progress 0.5, the
// scale is 0.875 and 16 px text looks 14 px high.
QRectF AppTextField::labelRect(double progress) const {
    // Resting: where the text sits. Floating: centred on the box's top edge.
    const QFontMetricsF metrics(labelFont());
    const double scale = 1 - (1 - kFloatScale) * progress;
    // QRect::center() rounds down on the inclusive edges, so + 1 gives the true middle for an even
    // height: top 25 and height 24 give 36 + 1 = 37.
    const double restingTop = _edit->geometry().center().y() + 1 - metrics.height() / 2;
    const double floatingTop = boxRect().top() - metrics.height() * kFloatScale / 2;
    const double top = restingTop + (floatingTop - restingTop) * progress;
    return {kSidePadding + 0.0, top, metrics.horizontalAdvance(_label) * scale,
            metrics.height() * scale};
}

void AppTextField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Border border = currentBorder();
    const QRectF labelArea = labelRect(_floatProgress);
    const bool hasLabel = !_label.isEmpty();

    // The outline, open where the floating label crosses it.
    const double inset = border.width / 2;
    // The pen is centred on its path, so moving the path in by half the width keeps the whole
    // stroke inside the box.
    const QRectF box = QRectF(boxRect()).adjusted(inset, inset, -inset, -inset);
    painter.save();
    if (hasLabel && _floatProgress > 0) {
        // The gap opens from its left end in step with the label, so the outline is closed again
        // exactly when the label is at rest.
        const double gapWidth = (labelArea.width() + 2 * kGapPadding) * _floatProgress;
        const QRectF gap(labelArea.left() - kGapPadding, boxRect().top() - 1, gapWidth,
                         border.width + 2);
        QPainterPath clip;
        clip.addRect(rect());
        QPainterPath hole;
        hole.addRect(gap);
        // Clips out only a thin strip around the top edge. The clip must be gone before the label
        // is drawn, since the label lies across that strip; restore() drops it.
        painter.setClipPath(clip.subtracted(hole));
    }
    painter.setPen(QPen(border.color, border.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, border.radius, border.radius);
    painter.restore();

    if (!hasLabel)
        return;
    // The colour follows the progress and not the focus, so a filled field keeps its
    // accent-coloured label after it loses the focus.
    QColor labelColor =
        lerp(withAlpha(kLabelGrey, 0.5), kAccentOrange, std::clamp(_floatProgress, 0.0, 1.0));
    if (!isEnabled())
        labelColor = withAlpha(labelColor, 0.38);
    const double scale = 1 - (1 - kFloatScale) * _floatProgress;
    painter.save();
    painter.translate(labelArea.topLeft());
    painter.scale(scale, scale);
    painter.setFont(labelFont());
    painter.setPen(labelColor);
    // The painter is scaled, so the room is converted to its units: 276 px of free width lets a
    // floating label run to 276 / 0.75 = 368 units before it is elided.
    const double room = (width() - 2 * kSidePadding - (_suffix ? kSuffixSlot : 0)) / scale;
    const QFontMetricsF metrics(labelFont());
    // drawText() at a point takes the baseline, so the ascent brings the top of the text to the
    // origin.
    painter.drawText(QPointF(0, metrics.ascent()),
                     metrics.elidedText(_label, Qt::ElideRight, std::max(0.0, room)));
    painter.restore();
}

void AppTextField::mousePressEvent(QMouseEvent *event) {
    // Covers the padding and the parts of the box the editor does not fill. A press on the error
    // line or above the box is left to the base class and does not move the focus.
    if (isEnabled() && boxRect().contains(event->position().toPoint())) {
        _edit->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppTextField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::IBeamCursor : Qt::ArrowCursor);
        update();
    }
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateFloat();
        // The outline changes with the focus even when the label does not move, as in a field that
        // holds text, so updateFloat() alone would not always repaint.
        update();
    }
    return QWidget::eventFilter(watched, event);
}
