#include "ui/screens/muqaddima/show_muqaddima_widget.h"

#include "blocs/muqaddima/muqaddima_bloc.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "ui/widgets/circular_progress.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace muqaddima_style;

ShowMuqaddimaWidget::ShowMuqaddimaWidget(QWidget *parent)
    : QWidget(parent), _bloc(BlocRegistry::current()->get<MuqaddimaBloc>()) {
    _stack = new QStackedLayout(this);
    _message = new QLabel(this);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    _stack->addWidget(_message);

    auto *spinnerBox = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    _spinner = new CircularProgress(spinnerBox);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _stack->addWidget(spinnerBox);

    _panel = new QWidget(this);
    auto *column = new QVBoxLayout(_panel);
    auto *header = new QHBoxLayout;
    _heading = new QLabel(_panel);
    _heading->setTextFormat(Qt::PlainText);
    _taqrizButton = new QPushButton(_panel);
    _taqrizButton->setCursor(Qt::PointingHandCursor);
    _taqrizButton->setFlat(true);
    header->addWidget(_heading, 1);
    header->addWidget(_taqrizButton);
    column->addLayout(header);
    _panes = new MuqaddimaPanes(_panel);
    column->addWidget(_panes, 1);
    // Holds the header at the top when there are no panes.
    column->addStretch(0);
    _stack->addWidget(_panel);

    connect(_taqrizButton, &QPushButton::clicked, this, [] {
        BlocRegistry::current()->get<MuqaddimaTaqrizBloc>()->add(ShowTaqrizEvent{});
    });
    connect(_panes, &MuqaddimaPanes::titleTapped, this, &ShowMuqaddimaWidget::selectSection);
    connect(_bloc, &BlocBase::stateChanged, this, &ShowMuqaddimaWidget::render);
    connect(&myTheme(), &CustomTheme::changed, this, &ShowMuqaddimaWidget::redraw);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &ShowMuqaddimaWidget::render);
    onInterfaceTextChanged(this, [this] { redraw(); });
    redraw();
}

void ShowMuqaddimaWidget::selectSection(int index) {
    _selectedIndex = index;
    redraw();
}

QWidget *ShowMuqaddimaWidget::currentView() const {
    return _stack->currentWidget();
}

void ShowMuqaddimaWidget::redraw() {
    render();
    // The read starts after this drawing, as the first load does after the first frame.
    QTimer::singleShot(0, _bloc, [bloc = _bloc] { bloc->add(GetMuqaddimaEvent{}); });
}

void ShowMuqaddimaWidget::render() {
    const AppTheme &theme = myTheme().theme();
    const MuqaddimaState &state = _bloc->state();
    QPalette palette = _message->palette();
    palette.setColor(QPalette::WindowText, theme.text.headlineSmall.color);
    _message->setPalette(palette);
    _message->setFont(theme.text.headlineSmall.font());
    _spinner->setColor(kAccentOrange);

    if (std::holds_alternative<MuqaddimaInitial>(state)) {
        _message->setText(t(QStringLiteral("Muqaddima yuklanmoqda")));
        _stack->setCurrentWidget(_message);
        return;
    }
    if (std::holds_alternative<LoadingMuqaddimaState>(state)) {
        _stack->setCurrentWidget(_spinner->parentWidget());
        return;
    }
    if (const auto *error = std::get_if<ErrorMuqaddimaState>(&state)) {
        // Diagnostic: shown as it was produced.
        _message->setText(error->message);
        _stack->setCurrentWidget(_message);
        return;
    }
    const QList<Muqaddima> &sections = std::get<LoadedMuqaddimaState>(state).muqaddima;
    if (_selectedIndex >= sections.size())
        _selectedIndex = 0;

    auto *column = static_cast<QVBoxLayout *>(_panel->layout());
    column->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    column->setSpacing(du::hi(24));
    TextStyle headline = theme.text.headlineLarge;
    headline.size = du::sp(24);
    _heading->setFont(headline.font());
    palette = _heading->palette();
    palette.setColor(QPalette::WindowText, headline.color);
    _heading->setPalette(palette);
    _heading->setText(t(QStringLiteral("Дусар калвора ўқувчиларига")));
    _taqrizButton->setText(t(QStringLiteral("Taqrizlar")));
    _taqrizButton->setFont(poppins(16, 500));
    _taqrizButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: %2px %3px; border-radius: %4px; }"
                       "QPushButton:hover { background: rgba(0, 133, 255, 20); }")
            .arg(kBlue.name())
            .arg(du::hi(8))
            .arg(du::wi(12))
            .arg(du::ri(8)));

    _panes->setVisible(!sections.isEmpty());
    if (sections.isEmpty()) {
        _stack->setCurrentWidget(_panel);
        return;
    }
    _panes->applyTheme();
    QStringList titles;
    for (int i = 0; i < sections.size(); ++i)
        titles << QString::number(i + 1) + QStringLiteral(". ") +
                      t(sections[i].uzTitle.value_or(QString()));
    MuqaddimaPanes::TitleLook look;
    look.selectedFont = poppins(17, 500);
    look.selectedColor = kBlue;
    look.font = poppins(16, 400);
    look.color = byTheme(0.8, kGrey);
    _panes->setTitles(titles, _selectedIndex, look);

    const QColor body = byTheme(0.8, kNearBlack);
    _panes->setText(t(sections[_selectedIndex].content), bodyRule(18, body), poppins(18, 400),
                    body);
    _stack->setCurrentWidget(_panel);
}

void ShowMuqaddimaWidget::paintEvent(QPaintEvent *) {
    if (_stack->currentWidget() != _panel)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(_panel->geometry()), du::r(16), du::r(16));
    painter.fillPath(path, myTheme().theme().scaffoldBackground);
}
