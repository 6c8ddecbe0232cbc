/*
 * Draws the About panel over a dimmed page and keeps its text in step with the interface script,
 * the theme and the window size. The constructor makes eleven empty label rows in a fixed order
 * and relayout writes their HTML, so both depend on the same row positions. A change of scale,
 * theme or script runs relayout again, which ends in resizeEvent to fit and centre the panel.
 * Clicks on the close icon and on the two links arrive through eventFilter, Escape through
 * keyPressEvent, and the links leave through openLink.
 */
#include "ui/screens/home/about_app_dialog.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/dialog_keys.h"
#include "ui/widgets/scroll_bar_style.h"

#include "engine/link_opener.h"
#include "engine/plugin_registry.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/contact_settings.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Rows 6 and 7: our wording of the edition's and the publisher's notes.
const char *kEditionNote =
    "Ушбу дастур «Дусар калвора» тўпламининг электрон нашридан фойдаланиш имконини беради. "
    "Тўплам шайх Абдулҳамид Қориев раҳбарлигида нашрга тайёрланган.\n";
// The closing newline becomes an HTML line break in relayout and leaves room below the note, as
// the row after it has a gap of 0.
const char *kPublisherNote =
    "Дастурдаги электрон материаллар «Vorun Nashr» нашриёти томонидан тайёрланган бўлиб, фақат "
    "шахсий мақсадларда фойдаланиш учун мўлжалланган. Нашриёт рухсатисиз уларни нусхалаш, "
    "тарқатиш, намойиш этиш ёки бошқача тарзда фойдаланиш тақиқланади.\n";

void openLink(const QUrl &url) {
    auto *opener = dusar::engine::PluginRegistry::current().service<dusar::engine::LinkOpener>(
        dusar::engine::kLinkOpenerPlugin);
    if (opener)
        opener->open(url);
    else
        QDesktopServices::openUrl(url);
}
} // namespace

AboutAppDialog::AboutAppDialog(QString version, QWidget *parent)
    : QWidget(parent), _version(std::move(version)) {
    _panel = new QWidget(this);
    // The rows scroll inside the panel when the window is too low for all of them (the smallest
    // window, the longer Cyrillic lines); the close button stays in its corner.
    auto *frame = new QVBoxLayout(_panel);
    frame->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(_panel);
    _scroll->setObjectName(QStringLiteral("aboutScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    a11y::setName(_scroll, QStringLiteral("Дастур ҳақида"));
    frame->addWidget(_scroll);
    auto *content = new QWidget(_scroll);
    _column = new QVBoxLayout(content);
    _scroll->setWidget(content);
    // The scroll area fills its parts; the panel's colour and corners must show through.
    for (QWidget *part : {static_cast<QWidget *>(_scroll), _scroll->viewport(), content})
        part->setAutoFillBackground(false);
    _column->setSpacing(0);
    // The rows of the edition and the contacts, then the keyboard shortcuts (heading, list).
    for (int gap : {32, 16, 12, 0, 0, 0, 0, 0, 0, 12, 4})
        addRow(gap);
    a11y::setRole(this, QAccessible::Dialog);
    a11y::setName(this, QStringLiteral("Дастур ҳақида"));
    // These positions must match the contact order in relayout, where rows 6, 7 and 8 are phone,
    // e-mail and messenger. The phone row gets no event filter, so a click on it opens nothing.
    _email = _rows[7].first;
    _messenger = _rows[8].first;
    for (QLabel *link : {_email, _messenger}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // Rows 10-12 carry values that are not converted; only their labels go through t.
    _close = new SvgIcon(QStringLiteral("assets/svg/close-circle.svg"), _panel);
    _close->setCursor(Qt::PointingHandCursor);
    _close->installEventFilter(this);
    a11y::makeButton(_close, [] { navigationService().goBack(); });
    a11y::setName(_close, QStringLiteral("Yopish"));
    dialog_keys::returnFocusOnClose(this);

    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &AboutAppDialog::relayout);
    connect(&myTheme(), &CustomTheme::changed, this, &AboutAppDialog::relayout);
    onInterfaceTextChanged(this, [this] { relayout(); });
    // Runs last, since it touches the panel, the scroll area, the rows and the close icon, which
    // must all exist by then.
    relayout();
}

// Each row adds two layout items, an empty spacer and then the label, so row i has its spacer at
// item 2 * i and its label right after it; row 3 sits at items 6 and 7. Anything else added to
// _column would shift these positions. The gap is only stored here, unscaled, and relayout applies
// it.
QLabel *AboutAppDialog::addRow(int gapAbove) {
    auto *label = new QLabel(_column->parentWidget());
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    _column->addSpacing(0);
    _column->addWidget(label);
    _rows.append({label, gapAbove});
    return label;
}

QList<AboutAppDialog::Shortcut> AboutAppDialog::shortcuts() {
    return {
        {QStringLiteral("Ctrl+F"), QStringLiteral("Qidiruv maydoniga o‘tish")},
        {QStringLiteral("Esc"), QStringLiteral("Qidiruvni tozalash, so‘ng sahifadan chiqish")},
        {QStringLiteral("Alt+←"), QStringLiteral("Orqaga qaytish")},
        {QStringLiteral("Ctrl+G"), QStringLiteral("Hadisga raqami bo‘yicha o‘tish")},
        {QStringLiteral("Ctrl+← / Ctrl+→"), QStringLiteral("Oldingi / keyingi bob")},
        {QStringLiteral("PageUp / PageDown / Home / End"), QStringLiteral("Hadislarni varaqlash")},
        {QStringLiteral("Ctrl+C"), QStringLiteral("Tanlangan hadisdan nusxa olish")},
        {QStringLiteral("Ctrl+Shift+C"),
         QStringLiteral("Tanlangan hadisni rasm sifatida nusxalash")},
        {QStringLiteral("Ctrl+D"),
         QStringLiteral("Tanlangan hadisni xatcho‘pga qo‘shish yoki olib tashlash")},
        {QStringLiteral("Ctrl+E"), QStringLiteral("Tanlangan hadisga izoh yozish")},
        {QStringLiteral("Ctrl+P"), QStringLiteral("Bob yoki xatcho‘plarni %1 sifatida saqlash"),
         QStringLiteral("PDF")},
        {QStringLiteral("Ctrl+Plus / Ctrl+Minus"),
         QStringLiteral("Matnni kattalashtirish / kichraytirish")},
    };
}

// Converts first and puts the name in afterwards, so that a name such as PDF does not pass through
// t. An action without a name skips arg, which expects a place marker.
QString AboutAppDialog::shownAction(const Shortcut &shortcut) {
    const QString action = t(shortcut.action);
    return shortcut.name.isEmpty() ? action : action.arg(shortcut.name);
}

QStringList AboutAppDialog::shownTexts() const {
    QStringList texts;
    for (const auto &row : _rows)
        texts << content_resources::plainText(row.first->text());
    return texts;
}

// Colours and pixel sizes are written into the HTML itself, so a change of theme or scale means
// building every row's text again, not just repainting.
void AboutAppDialog::relayout() {
    const AppTheme &theme = myTheme().theme();
    const TextStyle large = theme.text.headlineLarge;
    const TextStyle small = theme.text.headlineSmall;
    auto styleOf = [](const TextStyle &style) {
        return QStringLiteral("font-family: '%1'; font-size: %2px; font-weight: %3; color: %4;")
            .arg(style.family)
            .arg(qRound(style.size))
            .arg(style.weight)
            .arg(style.color.name());
    };
    // Escaping comes before the line breaks are put in; the other way round the break tags would
    // be escaped and shown as text.
    auto html = [](const QString &text) { return text.toHtmlEscaped().replace('\n', "<br>"); };
    const QString accent =
        QStringLiteral(
            "<span style=\"font-family: 'Poppins'; font-size: %1px; color: %2;\">%3</span>")
            .arg(qRound(du::sp(16)))
            .arg(kAccentOrange.name());

    // In row order, 0 to 5. The version is joined on after t, so it is shown as it was given.
    const QString texts[] = {
        t(QStringLiteral("Дастур ҳақида")),
        t(QStringLiteral("Дастур нашри: ")) + _version,
        t(QString::fromUtf8(kEditionNote)),
        t(QString::fromUtf8(kPublisherNote)),
        t(QStringLiteral("Диний мазмундаги барча материаллар Ўзбекистон Республикаси Дин ишлари "
                         "бўйича қўмитасининг хулосаси асосида тайёрланган.\n")),
        t(QStringLiteral("Биз билан боғланиш")),
    };
    _rows[0].first->setAlignment(Qt::AlignCenter);
    // Both values go in with a single arg call, so a percent sign followed by a digit in the text
    // is not taken for a place marker.
    _rows[0].first->setText(
        QStringLiteral("<span style=\"%1\">%2</span>").arg(styleOf(large), html(texts[0])));
    for (int i = 1; i < 6; ++i)
        _rows[i].first->setText(
            QStringLiteral("<span style=\"%1\">%2</span>").arg(styleOf(small), html(texts[i])));
    const struct {
        const char *label;
        QString value;
    } contacts[] = {{"Телефон: ", ContactSettings::phone()},
                    {"Электрон почта: ", ContactSettings::email()},
                    {"Телеграм: ", QLatin1Char('@') + ContactSettings::messengerHandle()}};
    for (int i = 0; i < 3; ++i)
        _rows[6 + i].first->setText(QStringLiteral("<span style=\"%1\">%2</span>%3")
                                        .arg(styleOf(small),
                                             html(t(QString::fromUtf8(contacts[i].label))),
                                             accent.arg(contacts[i].value.toHtmlEscaped())));

    // The shortcuts: the keys in the accent colour (the same in both scripts), what they do
    // through t.
    _rows[9].first->setText(
        QStringLiteral("<span style=\"%1\">%2</span>")
            .arg(styleOf(small), html(t(QStringLiteral("Tugmalar birikmalari")))));
    // A narrow column of keys (the longest wraps) leaves the actions room for one line each,
    // so the whole dialog still fits the smallest window.
    QString list = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    // Filled in two calls: the first arg puts the size in place 1, the second puts the colour and
    // the text in places 2 and 3 together.
    const QString cell = QStringLiteral("<span style=\"font-family: 'Poppins'; font-size: %1px; "
                                        "color: %2;\">%3</span>");
    for (const Shortcut &shortcut : shortcuts())
        list += QStringLiteral("<tr><td width=\"30%\">%1</td><td>%2</td></tr>")
                    .arg(cell.arg(qRound(du::sp(13)))
                             .arg(kAccentOrange.name(), shortcut.keys.toHtmlEscaped()),
                         cell.arg(qRound(du::sp(13)))
                             .arg(small.color.name(), html(shownAction(shortcut))));
    list += QStringLiteral("</table>");
    _rows[10].first->setText(list);

    // Row 9's gap of 12 units goes to item 18, for example. Changing a spacer does not make the
    // layout measure again by itself; the invalidate call below does.
    for (int i = 0; i < _rows.size(); ++i)
        _column->itemAt(2 * i)->spacerItem()->changeSize(0, du::hi(_rows[i].second));
    _column->setContentsMargins(du::wi(24), 0, du::wi(24), du::hi(24));
    thin_scroll_bar::apply(_scroll->verticalScrollBar(), myTheme().isDark());
    _close->setTint(theme.text.headlineSmall.color);
    _close->setFixedSize(du::ri(28), du::ri(28));
    _column->invalidate();
    // New text or a new theme brings no resize event, so the panel is fitted by hand; the event
    // argument is not used and may be null.
    resizeEvent(nullptr);
    update();
}

void AboutAppDialog::resizeEvent(QResizeEvent *) {
    const int width = du::wi(600);
    _panel->setFixedWidth(width);
    // The panel is as tall as its rows, and never taller than the window: what does not fit
    // scrolls.
    const int wanted = _column->totalHeightForWidth(width);
    // Where 24 units are 24 pixels and the window is 624 high, room is 600: rows of 700 give a
    // panel of 600 that scrolls, rows of 500 a panel of 500 placed at y 62. The floor of 1 keeps
    // the height positive in a very low window.
    const int room = std::max(1, this->height() - du::hi(24));
    // The layout answers with a negative height when none of its items depends on the width; the
    // size hint is used then.
    const int rows = wanted > 0 ? wanted : _column->sizeHint().height();
    _panel->setFixedHeight(std::min(rows, room));
    const bool scrolls = rows > room;
    _scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Only a dialog that scrolls has a stop for the keyboard to scroll it with.
    _scroll->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    _panel->move((this->width() - width) / 2, (this->height() - _panel->height()) / 2);
    // In the panel's own coordinates, as the icon is its child. No layout holds the icon, so it is
    // placed by hand and raised above the scroll area beside it.
    _close->move(width - du::wi(6) - _close->width(), du::hi(6));
    _close->raise();
}

void AboutAppDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 138 out of 255 dims the page by about 54 percent. The panel's background is
    // painted here too, below its transparent children, so it follows the panel's geometry.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
    QPainterPath panel;
    panel.addRoundedRect(QRectF(_panel->geometry()), du::r(16), du::r(16));
    painter.fillPath(panel, myTheme().theme().scaffoldBackground);
}

bool AboutAppDialog::eventFilter(QObject *watched, QEvent *event) {
    // The filter watches the whole label, so a click on the words before the address counts as
    // well as one on the address. Returning true ends the event here.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == _close) {
            navigationService().goBack();
            return true;
        }
        if (watched == _email) {
            openEmail();
            return true;
        }
        if (watched == _messenger) {
            openMessenger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AboutAppDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // As the close button; a held key closes the dialog, not the page under it too.
        if (!event->isAutoRepeat())
            a11y::activate(_close);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AboutAppDialog::focusNextPrevChild(bool next) {
    // Qt's ordinary focus order gets its turn only when cycleFocus returns false.
    return dialog_keys::cycleFocus(this, next) || QWidget::focusNextPrevChild(next);
}

void AboutAppDialog::openEmail() {
    openLink(ContactSettings::mailtoLink());
}

void AboutAppDialog::openMessenger() {
    openLink(ContactSettings::messengerLink());
}
