/*
 * Builds the reviews page once and refills it from the bloc's state on each render(). It follows
 * the same path as the introduction page, but its list titles are HTML cut to two lines, and the
 * text pane gets the selected review's title and content joined into one piece of HTML with a
 * style rule for the title. The back button sends an event to MuqaddimaTaqrizBloc, whose state
 * decides which part is shown.
 */
#include "ui/screens/muqaddima/show_taqriz_widget.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/content_document.h"

#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "blocs/taqriz/taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace muqaddima_style;

ShowTaqrizWidget::ShowTaqrizWidget(QWidget *parent)
    : IntroductionPage(parent), _bloc(BlocRegistry::current()->get<TaqrizBloc>()) {
    QVBoxLayout *column = buildStack(this);
    _backButton = new QPushButton(panel());
    _backButton->setCursor(Qt::PointingHandCursor);
    _backButton->setFlat(true);
    a11y::setName(_backButton, QStringLiteral("Orqaga"));
    column->addWidget(_backButton, 0, Qt::AlignLeft);
    _heading = new QLabel(panel());
    _heading->setTextFormat(Qt::PlainText);
    column->addWidget(_heading);
    addPanes(1);
    // Holds the button and heading at the top when there are no panes.
    column->addStretch(0);

    connect(_backButton, &QPushButton::clicked, this,
            [] { BlocRegistry::current()->get<MuqaddimaTaqrizBloc>()->add(ShowMuqaddimaEvent{}); });
    // Comes last, because render() uses the button, the heading and the panes.
    start(_bloc);
}

void ShowTaqrizWidget::redraw() {
    renderThenRead<GetTaqrizEvent>(_bloc);
}

void ShowTaqrizWidget::render() {
    styleStack();
    const auto *loaded = showUnlessLoaded<TaqrizInitial, LoadedTaqrizState, ErrorTaqrizState>(
        _bloc->state(), t(QStringLiteral("Taqrizlar yuklanmoqda")));
    if (!loaded)
        return;
    const QList<TaqrizModel> &reviews = loaded->taqriz;
    // Fits the selection to the new list before reviews[selectedIndex()] reads it; the empty list
    // is left earlier, at the check below.
    clampSelection(reviews.size());

    layOutPanel(du::hi(16));
    const int iconSize = du::ri(24);
    // Drawn at the screen's pixel ratio, so that the arrow stays sharp on a scaled display, and
    // again at each render, as its size follows the scale.
    _backButton->setIcon(
        QIcon(SvgIcon::render(QStringLiteral("assets/svg/arrow-left.svg"),
                              QSize(iconSize, iconSize), kAccentOrange, devicePixelRatioF())));
    _backButton->setIconSize(QSize(iconSize, iconSize));
    _backButton->setText(t(QStringLiteral("Ortga qaytish")));
    _backButton->setFont(poppins(14, 500));
    // %2 stands for both the top and the bottom padding. The left padding is 0, which puts the
    // arrow at the button's left edge.
    _backButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: %2px %3px %2px 0; text-align: left; }")
            .arg(kAccentOrange.name())
            .arg(du::hi(6))
            .arg(du::wi(8)));
    styleHeading(_heading, t(QStringLiteral("Taqrizlar")));

    panes()->setVisible(!reviews.isEmpty());
    if (reviews.isEmpty()) {
        showPanel();
        return;
    }
    // A review without a title or a text shows an empty one. The titles keep their markup.
    QStringList titles;
    for (const TaqrizModel &review : reviews)
        titles << t(review.uzTitle.value_or(QString()));
    // White at full opacity in the dark theme, kGrey in the light one.
    MuqaddimaPanes::TitleLook look = titleLook(kBlue, byTheme(1.0, kGrey));
    look.maxLines = 2;
    look.html = true;

    const TaqrizModel &selected = reviews[selectedIndex()];
    // The size is rounded to whole pixels and kept at 1 or more, so that a very small scale cannot
    // give a font size of 0.
    const QString titleRule =
        QStringLiteral(" .taqriz-title { font-size: %1px; font-weight: 500; color: %2; }")
            .arg(qMax(1, qRound(du::sp(20))))
            .arg(cssColor(byTheme(0.9, kNearBlack)));
    // Both texts go in through a single arg() call. With two chained calls, a "%2" inside the
    // title would be taken for the place of the content. The texts are put in unescaped, as their
    // markup is meant to work.
    const QString html =
        QStringLiteral("<div class=\"taqriz-title\">%1</div><div>%2</div>")
            .arg(t(selected.uzTitle.value_or(QString())), t(selected.content.value_or(QString())));
    showEntries(titles, look, html, titleRule);
}
