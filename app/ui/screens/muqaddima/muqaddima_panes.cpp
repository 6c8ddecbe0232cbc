/*
 * Lays out a scrolling title list and a text pane side by side, each on its own rounded box. The
 * owner passes titles with the selected index to setTitles() and HTML to setText(); a tap only
 * emits titleTapped(), so the selection changes when the owner calls setTitles() again.
 * Backgrounds inside the boxes are kept transparent to let the boxes show through. applyTheme()
 * renews scroll bars, spacing and margins, but not title looks or text colours, which come with
 * the other two calls.
 */
#include "ui/screens/muqaddima/muqaddima_panes.h"

#include "ui/screens/muqaddima/section_title.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/scroll_bar_style.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

MuqaddimaPanes::MuqaddimaPanes(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    _listBox = new RoundedBox(RoundedBox::Fill::surface, 12, this);
    auto *listLayout = new QVBoxLayout(_listBox);
    _list = new QScrollArea(_listBox);
    _list->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, which is needed because horizontal scrolling
    // is off.
    _list->setWidgetResizable(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _list->viewport()->setAutoFillBackground(false);
    _listContent = new QWidget;
    _listColumn = new QVBoxLayout(_listContent);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item, since titles are inserted before it. It takes up the spare
    // height and keeps a short list at the top.
    _listColumn->addStretch(1);
    _list->setWidget(_listContent);
    // setWidget() turns background filling on; the list lies on its rounded box.
    _listContent->setAutoFillBackground(false);
    listLayout->addWidget(_list);

    _textBox = new RoundedBox(RoundedBox::Fill::surface, 12, this);
    auto *textLayout = new QVBoxLayout(_textBox);
    _text = new ContentBrowser(_textBox);
    _text->setFrameShape(QFrame::NoFrame);
    _text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The thumb stays visible whenever the text is longer than the pane.
    _text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _text->viewport()->setAutoFillBackground(false);
    _text->setFocusPolicy(Qt::NoFocus);
    textLayout->addWidget(_text);

    // The stretch factors share the width left after the spacing: 1124 wide with a spacing of 24
    // leaves 1100, so 300 for the list and 800 for the text.
    row->addWidget(_listBox, 3);
    row->addWidget(_textBox, 8);
    // Needs both scroll areas, both box layouts and the list column, so it ends the constructor.
    applyTheme();
}

void MuqaddimaPanes::applyTheme() {
    const bool dark = myTheme().isDark();
    thin_scroll_bar::apply(_list->verticalScrollBar(), dark);
    thin_scroll_bar::apply(_text->verticalScrollBar(), dark);
    // A transparent Base lets the rounded box show behind the text; the list gets the same
    // palette.
    QPalette palette = _text->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    _text->setPalette(palette);
    _list->setPalette(palette);

    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setSpacing(du::wi(24));
    // The right margin is 8 against 16 on the left, to bring the scroll bar nearer the edge. The
    // list content adds another 8 on its right, so without a bar the titles end 16 from the box's
    // edge.
    for (QWidget *box : {_listBox, _textBox})
        box->layout()->setContentsMargins(du::wi(16), du::hi(16), du::wi(8), du::hi(16));
    _listColumn->setSpacing(du::hi(16));
    _listContent->setContentsMargins(0, 0, du::wi(8), 0);
    update();
}

void MuqaddimaPanes::setTitles(const QStringList &titles, int selected, const TitleLook &look) {
    // Entries are reused so that the list keeps its scroll position across redraws.
    while (_titles.size() > titles.size())
        delete _titles.takeLast();
    while (_titles.size() < titles.size()) {
        auto *entry = new SectionTitle(_listContent);
        // The index is captured once per entry and stays correct because entries are added and
        // removed only at the end of the list.
        const int index = int(_titles.size());
        connect(entry, &SectionTitle::tapped, this, [this, index] { Q_EMIT titleTapped(index); });
        _listColumn->insertWidget(index, entry);
        _titles.append(entry);
    }
    // Every property is set again on every entry, since a reused one may have held another title
    // or been the selected one. If selected lies outside the list, no entry is marked.
    for (int i = 0; i < titles.size(); ++i) {
        SectionTitle *entry = _titles[i];
        if (look.html)
            entry->setHtml(titles[i]);
        else
            entry->setText(titles[i]);
        entry->setMaxLines(look.maxLines);
        if (i == selected)
            entry->setLook(look.selectedFont, look.selectedColor, true);
        else
            entry->setLook(look.font, look.color, false);
    }
}

// The default font and style sheet have to be in place before setHtml(), as the document uses the
// default style sheet for HTML inserted after it was set. Rules changed later need the text to be
// set again.
void MuqaddimaPanes::setText(const QString &html, const QString &styleSheet, const QFont &baseFont,
                             const QColor &baseColor) {
    QTextDocument *document = _text->document();
    document->setDocumentMargin(0);
    document->setDefaultFont(baseFont);
    document->setDefaultStyleSheet(styleSheet);
    // Starts from the pane's current palette, so the transparent Base set by applyTheme() is kept.
    QPalette palette = _text->palette();
    palette.setColor(QPalette::Text, baseColor);
    _text->setPalette(palette);
    // The rule for "body" takes effect only inside an explicit body element.
    _text->setHtml(QStringLiteral("<html><body>") + BoundedHtml::shown(html) +
                   QStringLiteral("</body></html>"));
    _text->verticalScrollBar()->setValue(0);
}
