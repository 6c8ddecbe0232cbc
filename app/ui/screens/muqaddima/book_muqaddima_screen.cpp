/*
 * Shows the introduction of the open volume under a top bar, as a list of numbered sections beside
 * the text of the selected one. The constructor builds the widgets once, and start() then connects
 * and draws them. From then on redraw() asks the bloc to read and calls render(), which applies
 * sizes, colours and texts afresh and picks the spinner, a message or the panel from the bloc's
 * state. Selection and the stack of views live in the base class.
 */
#include "ui/screens/muqaddima/book_muqaddima_screen.h"

#include "ui/widgets/accessibility.h"

#include "blocs/book_muqaddima/book_muqaddima_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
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
#include <QPushButton>
#include <QVBoxLayout>

using namespace muqaddima_style;

BookMuqaddimaScreen::BookMuqaddimaScreen(QWidget *parent)
    : IntroductionPage(parent), _bloc(BlocRegistry::current()->get<BookMuqaddimaBloc>()) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _topBar = new QWidget(this);
    auto *bar = new QHBoxLayout(_topBar);
    _backButton = new QPushButton(_topBar);
    _backButton->setCursor(Qt::PointingHandCursor);
    _backButton->setFlat(true);
    a11y::setName(_backButton, QStringLiteral("Orqaga"));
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
    // Must come before addPanes(), which fills the panel column made here. The returned column is
    // not used, as this page puts no header above the panes.
    buildStack(_body);
    addPanes(0);
    column->addWidget(_body, 1);

    connect(_backButton, &QPushButton::clicked, this, [] { navigationService().goBack(); });
    // Comes last because it draws the page, and render() touches every widget created above.
    start(_bloc);
}

BookMuqaddimaScreen::~BookMuqaddimaScreen() = default;

void BookMuqaddimaScreen::redraw() {
    // Read at once, so that a state left from another volume is never drawn.
    _bloc->add(GetBookMuqaddimaEvent{});
    render();
}

// Sizes, icon and colours are set on each call since they depend on the screen scale and the
// theme. The top bar is styled before the state is looked at, so it is also right while a message
// or the spinner is shown.
void BookMuqaddimaScreen::render() {
    const AppTheme &theme = myTheme().theme();
    auto *bar = static_cast<QHBoxLayout *>(_topBar->layout());
    bar->setContentsMargins(du::wi(16), du::hi(12), du::wi(0), du::hi(12));
    bar->setSpacing(du::wi(16));
    const int iconSize = du::ri(24);
    _backButton->setIcon(QIcon(
        SvgIcon::render(QStringLiteral("assets/svg/arrow-left.svg"), QSize(iconSize, iconSize),
                        theme.text.headlineMedium.color, devicePixelRatioF())));
    _backButton->setIconSize(QSize(iconSize, iconSize));
    _backButton->setFixedSize(du::ri(40), du::ri(40));
    // The radius is half the button's 40 design units, which makes the hover background a circle.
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

    styleStack();
    _body->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    update();

    // The null initial text makes the Initial state show the spinner instead of a message.
    const auto *loaded =
        showUnlessLoaded<BookMuqaddimaInitial, LoadedBookMuqaddimaState, ErrorBookMuqaddimaState>(
            _bloc->state(), QString());
    if (!loaded)
        return;
    const QList<Muqaddima> &sections = loaded->muqaddima;
    if (sections.isEmpty()) {
        // With no section there is nothing to select: say so instead of two empty panes.
        showMessage(t(QStringLiteral("Ушбу жилдда муқаддима келтирилмаган.")));
        return;
    }
    // Must precede the use of selectedIndex() below: a selection of 5 kept from a longer list
    // falls back to 0 when only 3 sections are left. It also relies on the empty list having been
    // handled above.
    clampSelection(sections.size());

    layOutPanel();
    // A section without a title shows its number alone.
    QStringList titles;
    // Numbers start at 1, so index 0 becomes "1. " followed by its title. Title case is applied to
    // the stored title first, and the result is then converted by t().
    for (int i = 0; i < sections.size(); ++i)
        titles << QString::number(i + 1) + QStringLiteral(". ") +
                      t(StringExtensions::toTitleCase(sections[i].uzTitle.value_or(QString())));
    showEntries(titles, titleLook(kAccentOrange, byTheme(0.8, kGrey)),
                t(sections[selectedIndex()].content));
}

// The order matters: the surface covers the whole page, then the top bar's strip and the panel's
// box are painted over it.
void BookMuqaddimaScreen::paintEvent(QPaintEvent *) {
    const AppTheme &theme = myTheme().theme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.surface);
    painter.fillRect(_topBar->geometry(), theme.scaffoldBackground);
    paintPanel(painter);
}
