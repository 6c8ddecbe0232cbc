/*
 * Lays out one hadith as text documents, measures them, and paints them on a rounded card whose
 * height follows the measured texts. Arabic and Uzbek HTML are cut to the length limit before
 * layout, and each document gets its width before its height is read. The painting pass advances
 * by the same heights and gaps that were summed for the image size, so the two calculations must
 * change together. Saving is a separate step that encodes the finished image through a temporary
 * file.
 */
#include "ui/export/hadith_picture.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "ui/export/hadith_pdf.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/themes.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {

// Lengths of the picture, in its pixels.
constexpr double kMargin = 48;
// Space between the card's edge and its texts. With the margin it leaves 1080 - 2 * (48 + 56) =
// 872 pixels for a line of text.
constexpr double kPadding = 56;
constexpr double kRadius = 36;
constexpr double kArabicPx = 46;
constexpr double kDigitsPx = 34;
constexpr double kUzbekPx = 34;
constexpr double kReferencePx = 28;
constexpr double kEditionPx = 26;
constexpr double kGap = 36;

std::unique_ptr<QTextDocument> textDocument(const QString &html, const QFont &font,
                                            const QColor &color, double width) {
    auto document = std::make_unique<ContentDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    // Must come before setHtml: a default style sheet affects only HTML that is set after it.
    document->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(color.name()));
    document->setHtml(html);
    document->setTextWidth(width);
    return document;
}

// Sets no text colour of its own; draw() supplies it through the palette. Alignment works within
// the given width, which is how the edition line gets centred.
std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font, double width,
                                             Qt::Alignment alignment = Qt::AlignLeft) {
    auto document = std::make_unique<ContentDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setDefaultTextOption(QTextOption(alignment));
    document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

// The layout paints from its own origin, so the painter is moved to the wanted position and
// restored afterwards; otherwise each text would be shifted by the ones before it.
void draw(QPainter &painter, QTextDocument &document, QPointF at, const QColor &color) {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    painter.save();
    painter.translate(at);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

namespace HadithPicture {

QImage render(const Content &content, bool latin, bool dark) {
    const AppTheme &theme = dark ? darkTheme() : themeData();
    const QColor text = theme.text.titleMedium.color;
    const double textWidth = kWidth - 2 * (kMargin + kPadding);

    const QString arabicHtml =
        StringExtensions::arabicCardText(BoundedHtml::shown(content.arabicHtml, kMaxTextLength));
    auto arabic = arabicCardDocument(arabicHtml, kArabicPx, kDigitsPx, text, 2.2 * kArabicPx);
    arabic->setTextWidth(textWidth);
    const BoundedHtml::Bounded uzbekBounded = BoundedHtml::bound(content.uzbekHtml, kMaxTextLength);
    QString uzbekHtml = HadithPdf::htmlInScript(uzbekBounded.html, latin);
    // The notice is added after the script conversion, so it does not pass through htmlInScript.
    if (uzbekBounded.shortened)
        uzbekHtml += BoundedHtml::noticeHtml();
    auto uzbek = textDocument(uzbekHtml, fonts::interfaceFont(kUzbekPx), text, textWidth);
    auto reference = plainDocument(content.reference,
                                   fonts::interfaceFont(kReferencePx, fonts::semiBold), textWidth);
    auto edition =
        plainDocument(HadithCopyText::inScript(QStringLiteral("Dusar kalvora"), latin),
                      fonts::interfaceFont(kEditionPx, fonts::medium), textWidth, Qt::AlignHCenter);

    // Zero marks an absent Arabic text, and both its height and its gap are then left out here and
    // in the drawing below. The test looks at the HTML, so a text of nothing but tags still counts
    // as present.
    const double arabicHeight =
        QStringView(arabicHtml).trimmed().isEmpty() ? 0 : arabic->size().height();
    const double referenceHeight =
        content.reference.trimmed().isEmpty() ? 0 : reference->size().height();
    // With Arabic 300, Uzbek 200 and reference 34 high, the card is 112 + 300 + 36 + 200 + 36 + 34
    // = 718.
    const double cardHeight = 2 * kPadding + arabicHeight + (arabicHeight > 0 ? kGap : 0) +
                              uzbek->size().height() +
                              (referenceHeight > 0 ? kGap + referenceHeight : 0);
    const double height = 2 * kMargin + cardHeight + kGap + edition->size().height();

    // Rounded up so that a fractional height does not cut into the bottom margin: 881.4 becomes
    // 882 rows.
    QImage image(kWidth, int(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
    // As the reading screens show a card: on the surface colour, in the page's.
    image.fill(theme.surface);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath card;
    const QRectF box(kMargin, kMargin, kWidth - 2 * kMargin, cardHeight);
    card.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(card, theme.scaffoldBackground);

    const double left = box.left() + kPadding;
    double y = box.top() + kPadding;
    if (arabicHeight > 0) {
        draw(painter, *arabic, QPointF(left, y), text);
        y += arabicHeight + kGap;
    }
    draw(painter, *uzbek, QPointF(left, y), text);
    y += uzbek->size().height() + kGap;
    if (referenceHeight > 0)
        draw(painter, *reference, QPointF(left, y), kAccentOrange);

    // Restarts from the card's edge, because y already includes a gap after the Uzbek text whether
    // or not a reference followed.
    y = box.bottom() + kGap;
    QColor faint = text;
    faint.setAlphaF(0.6f);
    draw(painter, *edition, QPointF(left, y), faint);
    painter.end();
    return image;
}

// An empty reason stands for success, so every failing branch has to fill it. The target is
// replaced only by commit(), which is reached only after the whole PNG has been encoded; a failure
// before that leaves an existing file as it was.
QString save(const QImage &image, const QString &path) {
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (!image.save(&file, "PNG")) {
        reason = QStringLiteral("PNG");
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    return reason.isEmpty() ? QString() : HadithPdf::cannotWriteMessage(path, reason);
}

} // namespace HadithPicture
