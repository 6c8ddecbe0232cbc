/*
 * Builds one button per collection and keeps the chosen position as the single piece of state.
 * Texts and looks are refreshed apart: a change of interface text only resets the labels, while a
 * change of theme, window size or choice rewrites the style sheets. Both refreshes work on buttons
 * that already exist, so the constructor runs them after its loop.
 */
#include "ui/screens/books_and_chapters/book_selection.h"

#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
const QColor kGreyBorder(0x77, 0x77, 0x77);
} // namespace

BookSelection::BookSelection(OnSelected onSelected, QWidget *parent)
    : QWidget(parent), _onSelected(std::move(onSelected)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(du::wi(12));
    for (int i = 0; i < int(kCollectionCount); ++i) {
        auto *button = new QPushButton(this);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { select(i); });
        _choices[size_t(i)] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    retranslate();
    restyle();
    onInterfaceTextChanged(this, [this] { retranslate(); });
    connect(&myTheme(), &CustomTheme::changed, this, [this] { restyle(); });
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { restyle(); });
}

// A position outside 0 to 2 is ignored. Choosing the position already chosen still calls the
// callback, which runs last and so finds selected() and the colours up to date.
void BookSelection::select(int position) {
    if (position < 0 || position >= 3)
        return;
    _selected = position;
    restyle();
    if (_onSelected)
        _onSelected(kVolumeIds[size_t(position)]);
}

void BookSelection::retranslate() {
    for (int i = 0; i < int(kCollectionCount); ++i)
        _choices[size_t(i)]->setText(t(kCollectionTable[size_t(i)].title()));
}

void BookSelection::restyle() {
    const AppTheme &theme = myTheme().theme();
    for (int i = 0; i < int(kCollectionCount); ++i) {
        const bool chosen = i == _selected;
        const QColor fill = chosen ? kAccentOrange : theme.scaffoldBackground;
        const QColor border = chosen ? kAccentOrange : kGreyBorder;
        const QColor text = chosen ? QColor(Qt::white) : theme.onBackground;
        // The three-argument arg() fills %1 to %3 at once; each later arg() fills the lowest
        // marker left. The order therefore matters: radius, vertical padding, horizontal padding,
        // font size.
        _choices[size_t(i)]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: %3; "
                           "border-radius: %4px; padding: %5px %6px; font-family: Poppins; "
                           "font-size: %7px; font-weight: 500; }")
                .arg(fill.name(), border.name(), text.name())
                .arg(du::ri(10))
                .arg(du::hi(8))
                .arg(du::wi(16))
                .arg(du::ri(14)));
    }
}
