/*
 * Switches one stack between a message, a spinner and the panel, and holds the selection that
 * decides which entry is drawn. A derived page calls buildStack(), adds its own header if it has
 * one, then addPanes() and last start(), since each step uses widgets made by the one before. From
 * then on signals lead to redraw() or render(), and the page's render() picks what to show through
 * the show methods. Painting follows the stack too: the rounded box is drawn only while the panel
 * is current.
 */
#include "ui/screens/muqaddima/introduction_page.h"

#include "core/bloc.h"
#include "ui/screens/muqaddima/muqaddima_style.h"
#include "ui/widgets/circular_progress.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace muqaddima_style;

IntroductionPage::IntroductionPage(QWidget *parent) : QWidget(parent) {}

QVBoxLayout *IntroductionPage::buildStack(QWidget *host) {
    _stack = new QStackedLayout(host);
    _message = new QLabel(host);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    // Added first, so the stack shows it, still empty, until the first render.
    _stack->addWidget(_message);

    auto *spinnerBox = new QWidget(host);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    _spinner = new CircularProgress(spinnerBox);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _stack->addWidget(spinnerBox);

    _panel = new QWidget(host);
    auto *column = new QVBoxLayout(_panel);
    _stack->addWidget(_panel);
    return column;
}

void IntroductionPage::addPanes(int stretch) {
    _panes = new MuqaddimaPanes(_panel);
    static_cast<QVBoxLayout *>(_panel->layout())->addWidget(_panes, stretch);
}

// redraw() is virtual and runs here within the derived constructor, so the page's members must be
// set by now.
void IntroductionPage::start(BlocBase *bloc) {
    connect(_panes, &MuqaddimaPanes::titleTapped, this, &IntroductionPage::selectEntry);
    // A new state only renders: going through redraw() would send another read for each state that
    // a read brings.
    connect(bloc, &BlocBase::stateChanged, this, &IntroductionPage::render);
    connect(&myTheme(), &CustomTheme::changed, this, &IntroductionPage::redraw);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &IntroductionPage::render);
    onInterfaceTextChanged(this, [this] { redraw(); });
    redraw();
}

void IntroductionPage::selectEntry(int index) {
    _selectedIndex = index;
    redraw();
}

QWidget *IntroductionPage::currentView() const {
    return _stack->currentWidget();
}

void IntroductionPage::styleStack() {
    const AppTheme &theme = myTheme().theme();
    QPalette palette = _message->palette();
    palette.setColor(QPalette::WindowText, theme.text.headlineSmall.color);
    _message->setPalette(palette);
    _message->setFont(theme.text.headlineSmall.font());
    _spinner->setColor(kAccentOrange);
}

void IntroductionPage::showMessage(const QString &text) {
    _message->setText(text);
    _stack->setCurrentWidget(_message);
}

void IntroductionPage::showSpinner() {
    // The stack's page is the box that centres the spinner, so the box is named here, not the
    // spinner.
    _stack->setCurrentWidget(_spinner->parentWidget());
}

void IntroductionPage::showPanel() {
    _stack->setCurrentWidget(_panel);
}

void IntroductionPage::clampSelection(qsizetype count) {
    // With 3 entries, index 2 stays and index 3 becomes 0; a count of 0 gives 0 too, so an empty
    // list must be handled apart.
    if (_selectedIndex >= count)
        _selectedIndex = 0;
}

void IntroductionPage::layOutPanel(int spacing) {
    QLayout *column = _panel->layout();
    column->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    if (spacing >= 0)
        column->setSpacing(spacing);
}

void IntroductionPage::styleHeading(QLabel *heading, const QString &text) {
    TextStyle headline = myTheme().theme().text.headlineLarge;
    // Changes a copy of the theme's style, so other users of headlineLarge keep their size.
    headline.size = du::sp(24);
    heading->setFont(headline.font());
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, headline.color);
    heading->setPalette(palette);
    heading->setText(text);
}

MuqaddimaPanes::TitleLook IntroductionPage::titleLook(const QColor &selected, const QColor &other) {
    MuqaddimaPanes::TitleLook look;
    look.selectedFont = poppins(17, 500);
    look.selectedColor = selected;
    look.font = poppins(16, 400);
    look.color = other;
    return look;
}

void IntroductionPage::showEntries(const QStringList &titles, const MuqaddimaPanes::TitleLook &look,
                                   const QString &html, const QString &extraRules) {
    _panes->applyTheme();
    _panes->setTitles(titles, _selectedIndex, look);
    const QColor body = byTheme(0.8, kNearBlack);
    // The extra rules follow the body rule, so at equal weight theirs win.
    _panes->setText(html, bodyRule(18, body) + extraRules, poppins(18, 400), body);
    _stack->setCurrentWidget(_panel);
}

void IntroductionPage::paintPanel(QPainter &painter) {
    if (_stack->currentWidget() != _panel)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The panel may lie inside a host, so its corner is mapped to the page that paints.
    path.addRoundedRect(QRectF(_panel->mapTo(this, QPoint(0, 0)), _panel->size()), du::r(16),
                        du::r(16));
    painter.fillPath(path, myTheme().theme().scaffoldBackground);
}

void IntroductionPage::paintEvent(QPaintEvent *) {
    if (_stack->currentWidget() != _panel)
        return;
    QPainter painter(this);
    paintPanel(painter);
}
