/*
 * Builds the script switch, keeps its look in step with the theme, the screen scale and the
 * interface text, and passes a choice on to the LanguageCubit and to AppLocalization. Mouse
 * releases on the children and on the menu entries arrive through eventFilter(), which opens the
 * menu or makes the choice. A choice does not touch the label itself: relayout() reads the script
 * back from the cubit when one of the signals connected in the constructor runs it. The arrow's
 * angle follows the animation _turn.
 */
#include "ui/widgets/language_switch.h"

#include "ui/widgets/accessibility.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QWidgetAction>

// The pop-up menu button's icon: a downward arrow, turned while the menu is open.
class DropArrow : public QWidget {
public:
    using QWidget::QWidget;
    // Counted in whole turns, not degrees. Setting it does not repaint; the handler of _turn calls
    // update() after each new value.
    double turns = 0;
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the middle first, so that the triangle turns about its own centre.
        // For a 32 by 32 widget s is 8 and the corners are (-8, -4), (0, 4) and (8, -4); 0.5 turns
        // rotate it by 180 degrees, so that it points up.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(turns * 360.0);
        const double s = std::min(width(), height()) / 4.0;
        QPainterPath path;
        path.moveTo(-s, -s / 2);
        path.lineTo(0, s / 2);
        path.lineTo(s, -s / 2);
        path.closeSubpath();
        painter.fillPath(path, color);
    }
};

namespace {
LanguageCubit *cubit() {
    return BlocRegistry::current() ? BlocRegistry::current()->get<LanguageCubit>() : nullptr;
}

// Without a cubit the script counts as Latin, so the label and the highlighted entry still agree
// with each other.
bool isLatin() {
    const LanguageCubit *c = cubit();
    return !c || c->state() == Transliteration::latin;
}

QFont poppins(double px) {
    return fonts::interfaceFont(px, fonts::medium);
}
} // namespace

LanguageSwitch::LanguageSwitch(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _globe = new SvgIcon(QStringLiteral("assets/svg/global.svg"), this);
    _label = new QLabel(this);
    _arrow = new DropArrow(this);
    _arrow->setCursor(Qt::PointingHandCursor);
    row->addWidget(_globe);
    // This spacer is item 1 of the row and relayout() looks it up by that index: an item added
    // before it would break the lookup.
    row->addSpacing(0);
    row->addWidget(_label);
    row->addWidget(_arrow);
    _label->installEventFilter(this);
    _globe->installEventFilter(this);
    _arrow->installEventFilter(this);

    _menu = new QMenu(this);
    _menu->setToolTipsVisible(false);
    _menu->setContentsMargins(0, 0, 0, 0);
    // The label comes in as a reference to the member pointer, so the member is set before the
    // event filters and relayout() use it. The action belongs to the menu and takes ownership of
    // the label in setDefaultWidget().
    auto addEntry = [this](const QString &text, QLabel *&label, void (LanguageSwitch::*choose)()) {
        auto *action = new QWidgetAction(_menu);
        label = new QLabel(text);
        label->setCursor(Qt::PointingHandCursor);
        action->setDefaultWidget(label);
        connect(action, &QAction::triggered, this, choose);
        _menu->addAction(action);
    };
    addEntry(QStringLiteral("Lotin"), _latinEntry, &LanguageSwitch::chooseLatin);
    addEntry(QStringLiteral("Кирилл"), _cyrillicEntry, &LanguageSwitch::chooseCyrillic);
    _latinEntry->installEventFilter(this);
    _cyrillicEntry->installEventFilter(this);

    _turn = new QPropertyAnimation(this);
    _turn->setDuration(300);
    _turn->setStartValue(0.0);
    _turn->setEndValue(0.5);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _arrow->turns = value.toDouble();
        _arrow->update();
    });
    // Runs however the menu closes, by a choice or by a click elsewhere. A turn still under way
    // reverses from where it is: closed 150 ms after opening, the arrow goes back from 0.25.
    connect(_menu, &QMenu::aboutToHide, this, [this] {
        _turn->setDirection(QAbstractAnimation::Backward);
        _turn->start();
    });

    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &LanguageSwitch::relayout);
    connect(&myTheme(), &CustomTheme::changed, this, &LanguageSwitch::relayout);
    onInterfaceTextChanged(this, [this] { relayout(); });
    // Needs the row, the menu and both entries in place. It also gives the label its first text,
    // which the accessible name below reads through currentLabel().
    relayout();
    a11y::makeButton(this, [this] { openMenu(); });
    a11y::setName(this, [this] {
        return t(QStringLiteral("Yozuv")) + QStringLiteral(": ") + currentLabel();
    });
    a11y::setName(_menu, QStringLiteral("Yozuvni tanlang"));
}

QString LanguageSwitch::currentLabel() const {
    return _label->text();
}

double LanguageSwitch::arrowTurns() const {
    return _arrow->turns;
}

void LanguageSwitch::relayout() {
    const bool dark = myTheme().isDark();
    const QColor text = dark ? QColor(Qt::white) : QColor(0x44, 0x44, 0x44);
    _globe->setFixedSize(du::wi(20), du::hi(20));
    _globe->setTint(dark ? QColor(Qt::white) : QColor(Qt::black));
    static_cast<QHBoxLayout *>(layout())->setSpacing(0);
    // changeSize() does not make the row lay itself out again; the invalidate() at the end of this
    // method does.
    static_cast<QHBoxLayout *>(layout())->itemAt(1)->spacerItem()->changeSize(du::wi(6), 0);
    _label->setText(isLatin() ? QStringLiteral("Lotin") : QStringLiteral("Кирилл"));
    _label->setFont(poppins(du::sp(16)));
    QPalette labelPalette = _label->palette();
    labelPalette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    _label->setPalette(labelPalette);
    _arrow->color = text;
    _arrow->setFixedSize(du::ri(32), du::ri(32));

    const bool latin = isLatin();
    auto styleEntry = [&](QLabel *entry, bool current, bool rightInset) {
        entry->setFont(poppins(du::sp(14)));
        entry->setFixedHeight(48);
        // The inset is part of the fixed width: if du::wi() returned its argument, the Latin entry
        // would be 116 wide and the Cyrillic one, with its right inset, 132.
        entry->setFixedWidth(du::wi(100) + du::wi(16) + (rightInset ? du::wi(16) : 0));
        entry->setContentsMargins(du::wi(16), 0, rightInset ? du::wi(16) : 0, 0);
        entry->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg((current ? kAccentOrange : text).name()));
    };
    styleEntry(_latinEntry, latin, false);
    styleEntry(_cyrillicEntry, !latin, true);
    _menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: none; padding: 0; }")
                             .arg(myTheme().theme().scaffoldBackground.name()));
    layout()->invalidate();
    update();
}

void LanguageSwitch::openMenu() {
    _turn->setDirection(QAbstractAnimation::Forward);
    _turn->start();
    // popup() returns at once; the choice arrives later, through eventFilter() or the action's
    // triggered signal.
    _menu->popup(_arrow->mapToGlobal(QPoint(0, 50)));
}

bool LanguageSwitch::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == _arrow || watched == _label || watched == _globe) {
            openMenu();
            return true;
        }
        if (watched == _latinEntry || watched == _cyrillicEntry) {
            // Hiding the menu also turns the arrow back, through aboutToHide. Returning true below
            // keeps the release from the label and the menu, so that one click does not choose a
            // second time through the action.
            _menu->hide();
            if (watched == _latinEntry)
                chooseLatin();
            else
                chooseCyrillic();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LanguageSwitch::chooseLatin() {
    if (LanguageCubit *c = cubit())
        c->setTransliteration(Transliteration::latin);
    AppLocalization::instance().setLocale({QStringLiteral("uz"), QStringLiteral("UZ")});
}

void LanguageSwitch::chooseCyrillic() {
    if (LanguageCubit *c = cubit())
        c->setTransliteration(Transliteration::cyrillic);
    AppLocalization::instance().setLocale({QStringLiteral("en"), QStringLiteral("EN")});
}
