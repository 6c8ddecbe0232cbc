/*
 * Builds the introduction page once and fills it from the bloc's state on each render(). The
 * constructor creates the header and the panes and then starts the page on its bloc; render()
 * styles the widgets, stops early while nothing is loaded, and otherwise hands the numbered titles
 * and the selected section's text to the panes. The button asks MuqaddimaTaqrizBloc for the
 * reviews instead of switching pages itself.
 */
#include "ui/screens/muqaddima/show_muqaddima_widget.h"

#include "blocs/muqaddima/muqaddima_bloc.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace muqaddima_style;

ShowMuqaddimaWidget::ShowMuqaddimaWidget(QWidget *parent)
    : IntroductionPage(parent), _bloc(BlocRegistry::current()->get<MuqaddimaBloc>()) {
    QVBoxLayout *column = buildStack(this);
    auto *header = new QHBoxLayout;
    _heading = new QLabel(panel());
    _heading->setTextFormat(Qt::PlainText);
    _taqrizButton = new QPushButton(panel());
    _taqrizButton->setCursor(Qt::PointingHandCursor);
    _taqrizButton->setFlat(true);
    header->addWidget(_heading, 1);
    header->addWidget(_taqrizButton);
    column->addLayout(header);
    addPanes(1);
    // Holds the header at the top when there are no panes.
    column->addStretch(0);

    connect(_taqrizButton, &QPushButton::clicked, this,
            [] { BlocRegistry::current()->get<MuqaddimaTaqrizBloc>()->add(ShowTaqrizEvent{}); });
    // Comes last, because render() uses the heading, the button and the panes.
    start(_bloc);
}

void ShowMuqaddimaWidget::redraw() {
    renderThenRead<GetMuqaddimaEvent>(_bloc);
}

void ShowMuqaddimaWidget::render() {
    styleStack();
    const auto *loaded =
        showUnlessLoaded<MuqaddimaInitial, LoadedMuqaddimaState, ErrorMuqaddimaState>(
            _bloc->state(), t(QStringLiteral("Muqaddima yuklanmoqda")));
    // Without loaded sections, showUnlessLoaded() has already dealt with the state.
    if (!loaded)
        return;
    const QList<Muqaddima> &sections = loaded->muqaddima;
    // The new list may be shorter than the one the selection was made in, so the index is fitted
    // before it is used below.
    clampSelection(sections.size());

    layOutPanel(du::hi(24));
    styleHeading(_heading, t(QStringLiteral("Дусар калвора ўқувчиларига")));
    _taqrizButton->setText(t(QStringLiteral("Taqrizlar")));
    _taqrizButton->setFont(poppins(16, 500));
    // The hover colour is kBlue again, written in decimal: 0x85 is 133.
    _taqrizButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: %2px %3px; border-radius: %4px; }"
                       "QPushButton:hover { background: rgba(0, 133, 255, 20); }")
            .arg(kBlue.name())
            .arg(du::hi(8))
            .arg(du::wi(12))
            .arg(du::ri(8)));

    panes()->setVisible(!sections.isEmpty());
    // Leaves before sections[selectedIndex()], which has no element to name in an empty list.
    if (sections.isEmpty()) {
        showPanel();
        return;
    }
    QStringList titles;
    // Numbers count from 1, so index 0 gives "1. " and its title; a section without a title shows
    // the number alone.
    for (int i = 0; i < sections.size(); ++i)
        titles << QString::number(i + 1) + QStringLiteral(". ") +
                      t(sections[i].uzTitle.value_or(QString()));
    showEntries(titles, titleLook(kBlue, byTheme(0.8, kGrey)),
                t(sections[selectedIndex()].content));
}
