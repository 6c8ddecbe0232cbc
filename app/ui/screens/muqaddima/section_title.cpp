/*
 * Shows one title either as plain text, wrapped by layoutLines(), or as HTML, laid out in a
 * document that laidOut() builds and keeps. A non-empty _html picks the HTML path for the height,
 * the painting and shownLines(). The setters store their values, put the kept layout out of date
 * and ask for new geometry and a repaint; the layout is made later, when a size, a line or a
 * painting needs it.
 */
#include "ui/screens/muqaddima/section_title.h"

#include "ui/widgets/content_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <cmath>

namespace {
// The layout runs when asked for the size; the lines of the blocks are known only after it.
int lineCount(const QTextDocument &document) {
    document.size();
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.layout())
            lines += block.layout()->lineCount();
    return lines;
}

// The position in document just after its line number line (counting from 0); -1 when it has
// fewer lines.
int endOfLine(const QTextDocument &document, int line) {
    document.size();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        if (line < layout->lineCount()) {
            const QTextLine shown = layout->lineAt(line);
            return block.position() + shown.textStart() + shown.textLength();
        }
        line -= layout->lineCount();
    }
    return -1;
}
} // namespace

SectionTitle::SectionTitle(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Defined here, where QTextDocument is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
SectionTitle::~SectionTitle() = default;

void SectionTitle::setText(const QString &text) {
    if (text == _text && _html.isEmpty())
        return;
    _text = text;
    _html.clear();
    _document.reset();
    updateGeometry();
    update();
}

void SectionTitle::setHtml(const QString &html) {
    if (html == _html && !_html.isEmpty())
        return;
    _html = html;
    // The plain text serves text() and the width in sizeHint(); the drawing uses the HTML.
    _text = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    // laidOut() never asks for a width below 1, so -1 matches none and forces a new document.
    _documentWidth = -1;
    updateGeometry();
    update();
}

void SectionTitle::setLook(const QFont &font, const QColor &color, bool selected) {
    _font = font;
    _color = color;
    _selected = selected;
    // The font is built into the document, so a new look needs a new layout. The colour is read at
    // painting.
    _documentWidth = -1;
    updateGeometry();
    update();
}

void SectionTitle::setMaxLines(int lines) {
    _maxLines = std::max(0, lines);
    _documentWidth = -1;
    updateGeometry();
    update();
}

// The document stays owned by this title and is replaced when a layout at another width or after a
// setter is made, so callers must not keep the pointer.
QTextDocument *SectionTitle::document() const {
    return _html.isEmpty() ? nullptr : laidOut(width());
}

// Keeps one document for one width. A size query at another width replaces it, and the next
// painting lays the title out again at the real width.
QTextDocument *SectionTitle::laidOut(int width) const {
    width = std::max(width, 1);
    if (_document && _documentWidth == width)
        return _document.get();
    _document = std::make_unique<ContentDocument>();
    _document->setDocumentMargin(0);
    _document->setDefaultFont(_font);
    _document->setHtml(QStringLiteral("<html><body>") + _html + QStringLiteral("</body></html>"));
    _document->setTextWidth(width);
    _documentWidth = width;
    if (_maxLines <= 0 || lineCount(*_document) <= _maxLines)
        return _document.get();
    // Cut after the last allowed line, then give back letters until the ellipsis fits on it; the
    // kept letters keep their formats, and the ellipsis takes the format of the letter before it.
    int end = endOfLine(*_document, _maxLines - 1);
    QTextCursor cursor(_document.get());
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    while (end > 0) {
        QTextCursor back(_document.get());
        back.setPosition(end);
        // No blank before the ellipsis.
        while (end > 0 && _document->characterAt(end - 1).isSpace()) {
            back.deletePreviousChar();
            --end;
        }
        back.insertText(QString(QChar(0x2026)));
        if (lineCount(*_document) <= _maxLines)
            break;
        // The first call removes the ellipsis, the second the letter before it, so the next round
        // tries with one letter fewer.
        back.deletePreviousChar();
        back.deletePreviousChar();
        --end;
    }
    return _document.get();
}

// Gives no lines for a width of 0 or less, and otherwise at least one, so that an empty title
// still has the height of a line. heightForWidth(), shownLines() and paintEvent() share it, which
// keeps the height and the drawn lines in step.
QStringList SectionTitle::layoutLines(int width) const {
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(_text, _font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With _maxLines 2 this holds once one line is stored. The rest is folded into single
        // blanks, so that a line break in it cannot start a third line; a rest that fits the width
        // gets no ellipsis.
        if (_maxLines > 0 && lines.size() == _maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to the width.
            const QString rest = _text.mid(line.textStart()).simplified();
            const QFontMetricsF metrics(_font);
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QStringList SectionTitle::shownLines() const {
    if (_html.isEmpty())
        return layoutLines(width());
    QStringList lines;
    const QTextDocument *document = laidOut(width());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            lines << block.text()
                         .mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength())
                         .trimmed();
    }
    return lines;
}

int SectionTitle::heightForWidth(int width) const {
    if (!_html.isEmpty())
        return int(std::ceil(laidOut(width)->size().height()));
    const QFontMetricsF metrics(_font);
    return int(std::ceil(metrics.lineSpacing() * layoutLines(width).size()));
}

QSize SectionTitle::sizeHint() const {
    const QFontMetricsF metrics(_font);
    // A long title asks for at most 400 pixels and wraps from there; the height is worked out for
    // that same width.
    const int width = int(std::ceil(std::min(metrics.horizontalAdvance(_text), 400.0)));
    return {width, heightForWidth(std::max(width, 1))};
}

QSize SectionTitle::minimumSizeHint() const {
    return {0, QFontMetricsF(_font).height() > 0 ? int(QFontMetricsF(_font).height()) : 1};
}

void SectionTitle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!_html.isEmpty()) {
        QAbstractTextDocumentLayout::PaintContext context;
        // This colour applies to text whose markup sets none of its own.
        context.palette.setColor(QPalette::Text, _color);
        laidOut(width())->documentLayout()->draw(&painter, context);
        return;
    }
    painter.setFont(_font);
    painter.setPen(_color);
    const QFontMetricsF metrics(_font);
    double y = 0;
    const bool rightToLeft = _text.isRightToLeft();
    for (const QString &line : layoutLines(width())) {
        const QRectF box(0, y, width(), metrics.lineSpacing());
        painter.drawText(box, (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
}

void SectionTitle::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the title does not count as a tap. The base handler runs after the signal,
    // so a slot must not delete this title at once; deleteLater() is fine.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}
