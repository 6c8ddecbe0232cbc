/*
 * Builds the left-hand column of the home screen once and gives it its sizes in a separate pass.
 * The constructor creates the children and leaves the size-dependent spacers and the title text
 * empty; relayout fills them in, and runs again whenever the window scale, the theme or the
 * interface script changes. Page taps do not pass through here: the callback is handed straight on
 * to the page entries.
 */
#include "ui/screens/home/menu_bar_widget.h"

#include "ui/screens/home/about_app_button.h"
#include "ui/screens/home/menu_buttons.h"
#include "ui/screens/home/updating_widget.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

MenuBarWidget::MenuBarWidget(std::function<void(int)> changePage, QWidget *parent)
    : QWidget(parent) {
    _column = new QVBoxLayout(this);
    _column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    _logo = new SvgIcon(QStringLiteral("assets/svg/logo.svg"), this);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(_logo);
    titleRow->addSpacing(0);
    titleRow->addWidget(_title, 1);
    _column->addLayout(titleRow);

    _titleGap = new QWidget(this);
    _column->addWidget(_titleGap);
    _buttons = new MenuButtons(std::move(changePage), this);
    _column->addWidget(_buttons);
    // The stretch takes the spare height, which holds the About entry and the notice after it at
    // the bottom.
    _column->addStretch(1);
    _about = new AboutAppButton(this);
    _column->addWidget(_about);
    setUpdateNotice(new UpdatingWidget(this));

    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &MenuBarWidget::relayout);
    connect(&myTheme(), &CustomTheme::changed, this, &MenuBarWidget::relayout);
    onInterfaceTextChanged(this, [this] { relayout(); });
    relayout();
}

void MenuBarWidget::setUpdateNotice(QWidget *notice) {
    notice->setParent(this);
    _column->addWidget(notice);
}

void MenuBarWidget::relayout() {
    setFixedWidth(du::wi(335));
    _column->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _logo->setFixedSize(du::wi(40), du::hi(40));
    // Reaches the spacer by position: item 0 of the column is the title row, and item 1 of that
    // row is the gap between logo and title. Putting anything ahead of either would break the cast
    // or resize the wrong item.
    static_cast<QHBoxLayout *>(_column->itemAt(0)->layout())
        ->itemAt(1)
        ->spacerItem()
        ->changeSize(du::wi(8), 0);
    TextStyle style = myTheme().theme().text.displaySmall;
    style.size = du::sp(26);
    _title->setFont(style.font());
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name()));
    _title->setText(t(QStringLiteral("Dusar kalvora")));
    _titleGap->setFixedHeight(du::hi(24));
    // Changing a spacer's size does not notify its layout, so without this the new gap could stay
    // unused.
    _column->invalidate();
    update();
}

void MenuBarWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().scaffoldBackground);
}
