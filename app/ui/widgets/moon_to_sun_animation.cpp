/*
 * Draws an icon with a word beside it and switches the app between light and dark on a click.
 * toggle starts the icon's turn and asks CustomTheme for the other mode, but leaves the icon's
 * picture and the word alone. Those change in applyTheme, which runs on the theme's changed
 * signal, so a switch made elsewhere shows here too. applyTheme also starts the cross-fade, and
 * paintEvent mixes the old and the new word by _fadeValue.
 */
#include "ui/widgets/moon_to_sun_animation.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kIconGap = 6; // logical pixels, not scaled

QFont labelFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
} // namespace

MoonToSunAnimation::MoonToSunAnimation(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    _icon = new SvgIcon(QString(), this);
    a11y::makeButton(this, [this] { toggle(); });
    a11y::setName(this, [] {
        return t(myTheme().isDark() ? QStringLiteral("Mavzu: Tun") : QStringLiteral("Mavzu: Kun"));
    });
    _progress = myTheme().isDark() ? 1.0 : 0.0;

    _turn = new QVariantAnimation(this);
    _turn->setDuration(400);
    _turn->setStartValue(0.0);
    _turn->setEndValue(1.0);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toDouble();
        // Counter-clockwise: negative turns.
        _icon->setTurns(-_progress);
    });

    _fade = new QVariantAnimation(this);
    _fade->setDuration(250);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _fadeValue = value.toDouble();
        update();
    });

    connect(&myTheme(), &CustomTheme::changed, this, &MoonToSunAnimation::applyTheme);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &MoonToSunAnimation::relayout);
    // A change of interface text swaps the word at once, without a fade, and measures again
    // because the new word may have another width.
    onInterfaceTextChanged(this, [this] {
        _label = t(myTheme().isDark() ? QStringLiteral("Tun") : QStringLiteral("Kun"));
        relayout();
    });
    _label = t(myTheme().isDark() ? QStringLiteral("Tun") : QStringLiteral("Kun"));
    _icon->setAsset(iconAsset());
    relayout();
}

QString MoonToSunAnimation::iconAsset() const {
    return myTheme().isDark() ? QStringLiteral("assets/svg/moon.svg")
                              : QStringLiteral("assets/svg/sun.svg");
}

// Fits the widget to the icon, the gap and the wider of the two words, so that neither is cut off
// during the fade. A 24-pixel icon and a 30-pixel word give a width of 24 + 6 + 30 + 2 = 62.
void MoonToSunAnimation::relayout() {
    const QFontMetrics metrics(labelFont());
    const int iconSize = du::ri(24);
    const int textWidth =
        std::max(metrics.horizontalAdvance(_label), metrics.horizontalAdvance(_previousLabel));
    const int height = std::max(iconSize, metrics.height());
    setFixedSize(iconSize + kIconGap + textWidth + 2, height);
    _icon->setGeometry(0, (height - iconSize) / 2, iconSize, iconSize);
    update();
}

void MoonToSunAnimation::applyTheme() {
    const QString next = t(myTheme().isDark() ? QStringLiteral("Tun") : QStringLiteral("Kun"));
    _icon->setAsset(iconAsset());
    a11y::refreshName(this);
    if (next != _label) {
        // Saved before _label is overwritten: paintEvent still draws the old word while it fades,
        // and the relayout below needs its width.
        _previousLabel = _label;
        _label = next;
        _fadeValue = 0;
        _fade->start();
    }
    relayout();
}

// The direction is set before start because a stopped animation begins at 0 when it runs forward
// and at 1 when it runs backward. A click during a turn reverses it from where it stands, as start
// does nothing on a running animation.
void MoonToSunAnimation::toggle() {
    if (!myTheme().isDark()) {
        _turn->setDirection(QAbstractAnimation::Forward);
        _turn->start();
        myTheme().toggleTheme(ThemeMode::dark);
    } else {
        _turn->setDirection(QAbstractAnimation::Backward);
        _turn->start();
        myTheme().toggleTheme(ThemeMode::light);
    }
}

void MoonToSunAnimation::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
}

void MoonToSunAnimation::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(labelFont());
    const QColor color = myTheme().isDark() ? QColor(Qt::white) : QColor(0x24, 0x24, 0x24);
    const QRect textRect(_icon->width() + kIconGap, 0, width() - _icon->width() - kIconGap,
                         height());
    // At a _fadeValue of 0.25 the old word has alpha 0.75 and the new one 0.25; at 1 the old one
    // is skipped.
    if (_fadeValue < 1 && !_previousLabel.isEmpty()) {
        QColor old = color;
        old.setAlphaF(1 - _fadeValue);
        painter.setPen(old);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, _previousLabel);
    }
    QColor now = color;
    now.setAlphaF(_fadeValue);
    painter.setPen(now);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, _label);
}
