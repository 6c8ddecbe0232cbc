/*
 * Shows a button whose popup menu holds two sliders tied to the two text sizes in SliderValue. A
 * moved thumb writes its size to SliderValue, and the changed signal comes back through
 * syncSliders, which sets the thumbs with their signals blocked so that the loop ends there. The
 * menu is built anew at each opening and deletes itself on closing. The pointers to it and its
 * contents are therefore QPointers that turn null by themselves, and code that runs while the menu
 * may be closed checks them first.
 */
#include "ui/widgets/slider_popup_menu_button.h"

#include "ui/widgets/accessibility.h"

#include "core/bloc_registry.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/outlined_label.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/slider_value.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

QFont poppins(double designSize, int weight) {
    return fonts::interfaceFont(du::sp(designSize), weight);
}

// The negative margin lets the 20px handle stand out over the 4px groove by (20 - 4) / 2 = 8px
// above and below; a radius of 10px, half its size, makes it a circle. The track colour depends on
// the theme, so retranslate sets this sheet again after a theme change.
QString sliderStyle() {
    const QString accent = kAccentOrange.name();
    const QString track =
        myTheme().isDark() ? QStringLiteral("#5A4A3A") : QStringLiteral("#FFE0BD");
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
               "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
               "QSlider::add-page:horizontal { background: %2; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: %1; width: 20px; height: 20px; "
               "margin: -8px 0; border-radius: 10px; }")
        .arg(accent, track);
}

} // namespace

SliderPopupMenuButton::SliderPopupMenuButton(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // The button takes the focus from the Tab key but not from a click; keyPressEvent needs that
    // focus to open the menu.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QString());
    a11y::makeButton(this, [this] { openMenu(); });
    a11y::setName(this, QStringLiteral("Matn o‘lchami"));
    // Without a registry _slider stays null: the menu still opens, but its sliders then neither
    // read nor write a size.
    if (BlocRegistry *registry = BlocRegistry::current()) {
        _slider = registry->get<SliderValue>();
        connect(_slider, &SliderValue::changed, this, &SliderPopupMenuButton::syncSliders);
    }
    onInterfaceTextChanged(this, [this] { retranslate(); });
    connect(&myTheme(), &CustomTheme::changed, this, [this] { retranslate(); });
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        updateGeometry();
        retranslate();
    });
}

SliderPopupMenuButton::~SliderPopupMenuButton() {
    if (_menu)
        _menu->deleteLater();
}

QSize SliderPopupMenuButton::sizeHint() const {
    return outlined_label::sizeFor(t(QStringLiteral("Aa")));
}

// A step outside the range counts as the nearest end. The multiplication comes before the
// division, so the sum is done in doubles and no fraction is lost to integer division. With sizes
// from 3.0 to 5.0, half of kDivisions gives 3.0 + 2.0 * 0.5 = 4.0.
double SliderPopupMenuButton::sizeForStep(int step) {
    const double span = SliderValue::kMaxSize - SliderValue::kMinSize;
    return SliderValue::kMinSize +
           span * std::clamp(step, 0, SliderValue::kDivisions) / SliderValue::kDivisions;
}

// The inverse of sizeForStep. It rounds to the nearest step, as plain truncation could turn a tiny
// floating-point error into the step below. A size beyond the range gives the first or the last
// step: 6.0 gives kDivisions.
int SliderPopupMenuButton::stepForSize(double size) {
    const double span = SliderValue::kMaxSize - SliderValue::kMinSize;
    const int step =
        int(std::lround((size - SliderValue::kMinSize) / span * SliderValue::kDivisions));
    return std::clamp(step, 0, SliderValue::kDivisions);
}

QMenu *SliderPopupMenuButton::menu() const {
    return _menu;
}
QSlider *SliderPopupMenuButton::arabicSlider() const {
    return _arabicSlider;
}
QSlider *SliderPopupMenuButton::uzbekSlider() const {
    return _uzbekSlider;
}

void SliderPopupMenuButton::openMenu() {
    if (_menu)
        _menu->close();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("textSizeMenu"));
    // Set before retranslate is called below, which leaves the menu unstyled and its captions
    // empty while _menu is null.
    _menu = menu;
    a11y::setName(menu, QStringLiteral("Matn o‘lchami"));

    auto *panel = new QWidget(menu);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(du::wi(16), du::hi(12), du::wi(16), du::hi(12));
    column->setSpacing(du::hi(8));
    _arabicCaption = new QLabel(panel);
    _arabicSlider = new QSlider(Qt::Horizontal, panel);
    _uzbekCaption = new QLabel(panel);
    _uzbekSlider = new QSlider(Qt::Horizontal, panel);
    for (QSlider *slider : {_arabicSlider.data(), _uzbekSlider.data()}) {
        slider->setRange(0, SliderValue::kDivisions);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setTracking(true);
        slider->setMinimumWidth(du::wi(260));
        slider->setCursor(Qt::PointingHandCursor);
    }
    column->addWidget(_arabicCaption);
    column->addWidget(_arabicSlider);
    column->addWidget(_uzbekCaption);
    column->addWidget(_uzbekSlider);
    // A QMenu shows actions, not plain widgets, so the panel goes in through a QWidgetAction,
    // which takes ownership of it.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);

    // increment is handed the whole size that belongs to the step, not a difference.
    connect(_arabicSlider, &QSlider::valueChanged, this, [this](int step) {
        if (_slider)
            _slider->increment(sizeForStep(step));
    });
    connect(_uzbekSlider, &QSlider::valueChanged, this, [this](int step) {
        if (_slider)
            _slider->uzIncrement(sizeForStep(step));
    });
    // Texts, styles and thumb positions are in place before popup, so the menu is laid out with
    // its final contents. popup returns at once and does not wait for a choice.
    retranslate();
    syncSliders();
    menu->popup(mapToGlobal(QPoint(0, du::hi(60))));
}

// Moves the thumbs to the stored sizes. The blockers keep setValue from emitting valueChanged:
// otherwise a stored size that lies between two steps would be written back rounded just because
// the menu was opened.
void SliderPopupMenuButton::syncSliders() {
    if (!_slider)
        return;
    if (_arabicSlider) {
        const QSignalBlocker blocker(_arabicSlider);
        _arabicSlider->setValue(stepForSize(_slider->value()));
    }
    if (_uzbekSlider) {
        const QSignalBlocker blocker(_uzbekSlider);
        _uzbekSlider->setValue(stepForSize(_slider->uzValue()));
    }
}

// Refreshes the texts, fonts and colours of the button and, while there is one, of the menu. It
// serves text, theme and window size changes alike, and openMenu uses it for the first styling
// too.
void SliderPopupMenuButton::retranslate() {
    updateGeometry();
    update();
    if (!_menu)
        return;
    const AppTheme &theme = myTheme().theme();
    _menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; }")
            .arg(theme.scaffoldBackground.name(), theme.brightness == Brightness::dark
                                                      ? QStringLiteral("#3A3A3A")
                                                      : QStringLiteral("#E2E2E2")));
    for (QLabel *caption : {_arabicCaption.data(), _uzbekCaption.data()}) {
        if (!caption)
            continue;
        caption->setFont(poppins(16, 500));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, theme.text.titleMedium.color);
        caption->setPalette(palette);
    }
    if (_arabicCaption)
        _arabicCaption->setText(t(QStringLiteral("Arabcha shrift hajmi")));
    if (_uzbekCaption)
        _uzbekCaption->setText(t(QStringLiteral("O'zbekcha shrift hajmi")));
    for (QSlider *slider : {_arabicSlider.data(), _uzbekSlider.data()})
        if (slider)
            slider->setStyleSheet(sliderStyle());
}

void SliderPopupMenuButton::paintEvent(QPaintEvent *) {
    outlined_label::paint(this, t(QStringLiteral("Aa")));
}

void SliderPopupMenuButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openMenu();
    else
        QWidget::mouseReleaseEvent(event);
}

// Other keys go to the base class, which ignores them so that a parent widget can handle them.
void SliderPopupMenuButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        openMenu();
    else
        QWidget::keyPressEvent(event);
}
