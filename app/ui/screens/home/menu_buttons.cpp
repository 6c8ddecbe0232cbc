/*
 * Builds a column of page entries and moves a highlight among them. A left click released inside
 * an entry emits tapped(), which the column turns into tap(i): the callback given at construction
 * runs first, then the highlight moves. Entries keep their label, gap and icon path as given and
 * work out text, colours and pixel sizes when asked, so a theme or script change needs just a
 * repaint, while a new window size also needs new geometry.
 */
#include "ui/screens/home/menu_buttons.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QFont entryFont() {
    // titleMedium at 16 sp, computed while drawing so it follows the window.
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
} // namespace

MenuEntry::MenuEntry(QString icon, QString label, double gap, QWidget *parent)
    : QWidget(parent), _icon(std::move(icon)), _label(std::move(label)), _gap(gap) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
    onInterfaceTextChanged(this, [this] { update(); });
    // The height policy is Fixed, so the height comes from sizeHint(), which depends on the window
    // scale. Without this call the layout would keep the hint of the old scale.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { updateGeometry(); });
    a11y::makeButton(this, [this] { Q_EMIT tapped(); });
    a11y::setName(this, [this] { return shownLabel(); });
}

void MenuEntry::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    update();
}

// An empty optional removes the override, and that colour follows the highlight and the theme
// again.
void MenuEntry::setColours(std::optional<QColor> foreground, std::optional<QColor> background) {
    _foreground = foreground;
    _background = background;
    update();
}

// An override wins even over the highlighted state; the theme decides only for an entry that is
// neither overridden nor highlighted.
QColor MenuEntry::foreground() const {
    if (_foreground)
        return *_foreground;
    if (_highlighted)
        return Qt::white;
    return myTheme().isDark() ? QColor(Qt::white) : QColor(0x77, 0x77, 0x77);
}

QColor MenuEntry::background() const {
    if (_background)
        return *_background;
    return _highlighted ? kAccentOrange : QColor(Qt::transparent);
}

QString MenuEntry::shownLabel() const {
    return t(_label);
}

// The taller of icon and text line sets the height, with padding above and below. With 24 for the
// icon, 20 for the text and 12 of padding the result is 24 + 2 * 12 = 48.
QSize MenuEntry::sizeHint() const {
    const int icon = du::hi(24);
    const int text = QFontMetrics(entryFont()).height();
    return QSize(du::wi(200), std::max(icon, text) + 2 * du::hi(12));
}

void MenuEntry::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), du::r(12), du::r(12));
    painter.fillPath(shape, background());

    const QColor fg = foreground();
    const QSize iconSize(du::wi(24), du::hi(24));
    const int x = du::wi(12);
    painter.drawPixmap(x, (height() - iconSize.height()) / 2,
                       SvgIcon::render(_icon, iconSize, fg, devicePixelRatioF()));
    const int textX = x + iconSize.width() + qRound(du::w(_gap));
    // The label gets what is left after the icon, the gap and the padding. At scale 1 with a gap
    // of 8, a 200 wide entry has textX = 12 + 24 + 8 = 44 and a text width of 200 - 44 - 12 = 144.
    // The lower bound of 0 covers an entry narrower than that.
    const QRect textRect(textX, 0, std::max(0, width() - textX - du::wi(12)), height());
    painter.setFont(entryFont());
    painter.setPen(fg);
    const QString text =
        painter.fontMetrics().elidedText(shownLabel(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}

// The release position is tested, so dragging off the entry before letting go cancels the tap.
void MenuEntry::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

MenuButtons::MenuButtons(std::function<void(int)> changePage, QWidget *parent)
    : QWidget(parent), _changePage(std::move(changePage)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A row's position is the page index handed to the callback, so the order must agree with
    // HomeScreen::makePage(): 0 library, 1 introduction, 2 bookmarks, 3 narrators.
    const struct {
        const char *icon;
        const char *label;
    } pages[] = {{"assets/svg/icon_book_closed.svg", "Kitoblar"},
                 {"assets/svg/icon_book_open.svg", "Dusar kalvora o‘quvchilariga"},
                 {"assets/svg/icon_bookmark.svg", "Xatcho‘p"},
                 {"assets/svg/icon_roviy.svg", "Roviylar"}};
    for (int i = 0; i < int(std::size(pages)); ++i) {
        auto *entry = new MenuEntry(QString::fromUtf8(pages[i].icon),
                                    QString::fromUtf8(pages[i].label), 8, this);
        connect(entry, &MenuEntry::tapped, this, [this, i] { tap(i); });
        // A page entry tells whether its page is the one shown.
        a11y::makeButton(
            entry, [entry] { Q_EMIT entry->tapped(); },
            {QAccessible::PageTab, [entry] { return std::optional(entry->highlighted()); }});
        column->addWidget(entry);
        _entries << entry;
    }
    auto respace = [column] { column->setSpacing(du::hi(16)); };
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, respace);
    respace();
    // Matches the initial _index of 0. It is set directly and not through tap(), because
    // HomeScreen constructs the menu before its page layout exists and the callback would use that
    // layout.
    _entries[0]->setHighlighted(true);
}

// Tapping the highlighted entry still runs the callback; HomeScreen::changePage() then just
// redraws the current page.
void MenuButtons::tap(int index) {
    _changePage(index);
    _index = index;
    for (int i = 0; i < _entries.size(); ++i)
        _entries[i]->setHighlighted(i == index);
}
