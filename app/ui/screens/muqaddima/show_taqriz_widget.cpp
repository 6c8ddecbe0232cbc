#include "ui/screens/muqaddima/show_taqriz_widget.h"

#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "blocs/taqriz/taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

using namespace muqaddima_style;

ShowTaqrizWidget::ShowTaqrizWidget(QWidget *parent)
    : QWidget(parent), _bloc(BlocRegistry::current()->get<TaqrizBloc>()) {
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
    _backButton = new QPushButton(_panel);
    _backButton->setCursor(Qt::PointingHandCursor);
    _backButton->setFlat(true);
    column->addWidget(_backButton, 0, Qt::AlignLeft);
    _heading = new QLabel(_panel);
    _heading->setTextFormat(Qt::PlainText);
    column->addWidget(_heading);
    _panes = new MuqaddimaPanes(_panel);
    column->addWidget(_panes, 1);
    // Holds the button and heading at the top when there are no panes.
    column->addStretch(0);
    _stack->addWidget(_panel);

    connect(_backButton, &QPushButton::clicked, this, [] {
        BlocRegistry::current()->get<MuqaddimaTaqrizBloc>()->add(ShowMuqaddimaEvent{});
    });
    connect(_panes, &MuqaddimaPanes::titleTapped, this, &ShowTaqrizWidget::selectReview);
    connect(_bloc, &BlocBase::stateChanged, this, &ShowTaqrizWidget::render);
    connect(&myTheme(), &CustomTheme::changed, this, &ShowTaqrizWidget::redraw);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &ShowTaqrizWidget::render);
    onInterfaceTextChanged(this, [this] { redraw(); });
    redraw();
}

void ShowTaqrizWidget::selectReview(int index) {
    _selectedIndex = index;
    redraw();
}

QWidget *ShowTaqrizWidget::currentView() const {
    return _stack->currentWidget();
}

void ShowTaqrizWidget::redraw() {
    render();
    // The read starts after this drawing, as the first load does after the first frame.
    QTimer::singleShot(0, _bloc, [bloc = _bloc] { bloc->add(GetTaqrizEvent{}); });
}

void ShowTaqrizWidget::render() {
    const AppTheme &theme = myTheme().theme();
    const TaqrizState &state = _bloc->state();
    QPalette palette = _message->palette();
    palette.setColor(QPalette::WindowText, theme.text.headlineSmall.color);
    _message->setPalette(palette);
    _message->setFont(theme.text.headlineSmall.font());
    _spinner->setColor(kAccentOrange);

    if (std::holds_alternative<TaqrizInitial>(state)) {
        _message->setText(t(QStringLiteral("Taqrizlar yuklanmoqda")));
        _stack->setCurrentWidget(_message);
        return;
    }
    if (std::holds_alternative<LoadingTaqrizState>(state)) {
        _stack->setCurrentWidget(_spinner->parentWidget());
        return;
    }
    if (const auto *error = std::get_if<ErrorTaqrizState>(&state)) {
        // Diagnostic: shown as it was produced.
        _message->setText(error->message);
        _stack->setCurrentWidget(_message);
        return;
    }
    const QList<TaqrizModel> &reviews = std::get<LoadedTaqrizState>(state).taqriz;
    if (_selectedIndex >= reviews.size())
        _selectedIndex = 0;

    auto *column = static_cast<QVBoxLayout *>(_panel->layout());
    column->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    column->setSpacing(du::hi(16));
    const int iconSize = du::ri(24);
    _backButton->setIcon(QIcon(SvgIcon::render(QStringLiteral("assets/svg/arrow-left.svg"),
                                               QSize(iconSize, iconSize), kAccentOrange,
                                               devicePixelRatioF())));
    _backButton->setIconSize(QSize(iconSize, iconSize));
    _backButton->setText(t(QStringLiteral("Ortga qaytish")));
    _backButton->setFont(poppins(14, 500));
    _backButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: %2px %3px %2px 0; text-align: left; }")
            .arg(kAccentOrange.name())
            .arg(du::hi(6))
            .arg(du::wi(8)));
    TextStyle headline = theme.text.headlineLarge;
    headline.size = du::sp(24);
    _heading->setFont(headline.font());
    palette = _heading->palette();
    palette.setColor(QPalette::WindowText, headline.color);
    _heading->setPalette(palette);
    _heading->setText(t(QStringLiteral("Taqrizlar")));

    _panes->setVisible(!reviews.isEmpty());
    if (reviews.isEmpty()) {
        _stack->setCurrentWidget(_panel);
        return;
    }
    _panes->applyTheme();
    // A review without a title or a text shows an empty one.
    QStringList titles;
    for (const TaqrizModel &review : reviews)
        titles << QTextDocumentFragment::fromHtml(t(review.uzTitle.value_or(QString())))
                      .toPlainText()
                      .simplified();
    MuqaddimaPanes::TitleLook look;
    look.selectedFont = poppins(17, 500);
    look.selectedColor = kBlue;
    look.font = poppins(16, 400);
    look.color = byTheme(1.0, kGrey);
    look.maxLines = 2;
    _panes->setTitles(titles, _selectedIndex, look);

    const TaqrizModel &selected = reviews[_selectedIndex];
    const QColor body = byTheme(0.8, kNearBlack);
    const QColor title = byTheme(0.9, kNearBlack);
    const QString rules =
        bodyRule(18, body) +
        QStringLiteral(" .taqriz-title { font-size: %1px; font-weight: 500; color: %2; }")
            .arg(qMax(1, qRound(du::sp(20))))
            .arg(cssColor(title));
    const QString html = QStringLiteral("<div class=\"taqriz-title\">%1</div><div>%2</div>")
                             .arg(t(selected.uzTitle.value_or(QString())),
                                  t(selected.content.value_or(QString())));
    _panes->setText(html, rules, poppins(18, 400), body);
    _stack->setCurrentWidget(_panel);
}

void ShowTaqrizWidget::paintEvent(QPaintEvent *) {
    if (_stack->currentWidget() != _panel)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(_panel->geometry()), du::r(16), du::r(16));
    painter.fillPath(path, myTheme().theme().scaffoldBackground);
}
