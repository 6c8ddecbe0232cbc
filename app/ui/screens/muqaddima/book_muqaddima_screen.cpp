#include "ui/screens/muqaddima/book_muqaddima_screen.h"

#include "blocs/book_muqaddima/book_muqaddima_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace muqaddima_style;

BookMuqaddimaScreen::BookMuqaddimaScreen(QWidget *parent)
    : QWidget(parent), _bloc(BlocRegistry::current()->get<BookMuqaddimaBloc>()) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _topBar = new QWidget(this);
    auto *bar = new QHBoxLayout(_topBar);
    _backButton = new QPushButton(_topBar);
    _backButton->setCursor(Qt::PointingHandCursor);
    _backButton->setFlat(true);
    _title = new QLabel(_topBar);
    _title->setTextFormat(Qt::PlainText);
    _languageSwitch = new LanguageSwitch(_topBar);
    _gap = new QWidget(_topBar);
    bar->addWidget(_backButton);
    bar->addWidget(_title, 1);
    bar->addWidget(_languageSwitch);
    bar->addWidget(_gap);
    column->addWidget(_topBar);

    _body = new QWidget(this);
    _stack = new QStackedLayout(_body);
    _message = new QLabel(_body);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    _stack->addWidget(_message);
    auto *spinnerBox = new QWidget(_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    _spinner = new CircularProgress(spinnerBox);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _stack->addWidget(spinnerBox);
    _panel = new QWidget(_body);
    auto *panelLayout = new QVBoxLayout(_panel);
    _panes = new MuqaddimaPanes(_panel);
    panelLayout->addWidget(_panes);
    _stack->addWidget(_panel);
    column->addWidget(_body, 1);

    connect(_backButton, &QPushButton::clicked, this, [] { navigationService().goBack(); });
    connect(_panes, &MuqaddimaPanes::titleTapped, this, &BookMuqaddimaScreen::selectSection);
    connect(_bloc, &BlocBase::stateChanged, this, &BookMuqaddimaScreen::render);
    connect(&myTheme(), &CustomTheme::changed, this, &BookMuqaddimaScreen::redraw);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &BookMuqaddimaScreen::render);
    onInterfaceTextChanged(this, [this] { redraw(); });
    redraw();
}

BookMuqaddimaScreen::~BookMuqaddimaScreen() = default;

void BookMuqaddimaScreen::selectSection(int index) {
    _selectedIndex = index;
    redraw();
}

QWidget *BookMuqaddimaScreen::currentView() const {
    return _stack->currentWidget();
}

void BookMuqaddimaScreen::redraw() {
    // Read at once, so that a state left from another volume is never drawn.
    _bloc->add(GetBookMuqaddimaEvent{});
    render();
}

void BookMuqaddimaScreen::render() {
    const AppTheme &theme = myTheme().theme();
    auto *bar = static_cast<QHBoxLayout *>(_topBar->layout());
    bar->setContentsMargins(du::wi(16), du::hi(12), du::wi(0), du::hi(12));
    bar->setSpacing(du::wi(16));
    const int iconSize = du::ri(24);
    _backButton->setIcon(QIcon(SvgIcon::render(QStringLiteral("assets/svg/arrow-left.svg"),
                                               QSize(iconSize, iconSize),
                                               theme.text.headlineMedium.color,
                                               devicePixelRatioF())));
    _backButton->setIconSize(QSize(iconSize, iconSize));
    _backButton->setFixedSize(du::ri(40), du::ri(40));
    _backButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: %1px; }"
                       "QPushButton:hover { background: rgba(127, 127, 127, 40); }")
            .arg(du::ri(20)));
    _title->setText(t(QStringLiteral("Muqaddima")));
    _title->setFont(theme.text.headlineMedium.font());
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, theme.text.headlineMedium.color);
    _title->setPalette(palette);
    _gap->setFixedWidth(du::wi(24));

    palette = _message->palette();
    palette.setColor(QPalette::WindowText, theme.text.headlineSmall.color);
    _message->setPalette(palette);
    _message->setFont(theme.text.headlineSmall.font());
    _spinner->setColor(kAccentOrange);
    _body->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    update();

    const BookMuqaddimaState &state = _bloc->state();
    if (const auto *error = std::get_if<ErrorBookMuqaddimaState>(&state)) {
        // Diagnostic: shown as it was produced.
        _message->setText(error->message);
        _stack->setCurrentWidget(_message);
        return;
    }
    const auto *loaded = std::get_if<LoadedBookMuqaddimaState>(&state);
    if (!loaded) {
        _stack->setCurrentWidget(_spinner->parentWidget());
        return;
    }
    const QList<Muqaddima> &sections = loaded->muqaddima;
    if (sections.isEmpty()) {
        // With no section there is nothing to select: say so instead of two empty panes.
        _message->setText(t(QStringLiteral("Ушбу жилдда муқаддима келтирилмаган.")));
        _stack->setCurrentWidget(_message);
        return;
    }
    if (_selectedIndex >= sections.size())
        _selectedIndex = 0;

    _panel->layout()->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _panes->applyTheme();
    // A section without a title shows its number alone.
    QStringList titles;
    for (int i = 0; i < sections.size(); ++i)
        titles << QString::number(i + 1) + QStringLiteral(". ") +
                      t(StringExtensions::toTitleCase(sections[i].uzTitle.value_or(QString())));
    MuqaddimaPanes::TitleLook look;
    look.selectedFont = poppins(17, 500);
    look.selectedColor = kAccentOrange;
    look.font = poppins(16, 400);
    look.color = byTheme(0.8, kGrey);
    _panes->setTitles(titles, _selectedIndex, look);

    const QColor body = byTheme(0.8, kNearBlack);
    _panes->setText(t(sections[_selectedIndex].content), bodyRule(18, body), poppins(18, 400),
                    body);
    _stack->setCurrentWidget(_panel);
}

void BookMuqaddimaScreen::paintEvent(QPaintEvent *) {
    const AppTheme &theme = myTheme().theme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.surface);
    painter.fillRect(_topBar->geometry(), theme.scaffoldBackground);
    if (_stack->currentWidget() != _panel)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF panel(_panel->mapTo(this, QPoint(0, 0)), _panel->size());
    path.addRoundedRect(panel, du::r(16), du::r(16));
    painter.fillPath(path, theme.scaffoldBackground);
}
