/*
 * Builds the text of a PDF from a chapter or from bookmarks, then lays it out and writes it to A4
 * pages in small steps. The texts become a list of pieces, each its own text document set to the
 * page width; once all are measured they are cut into placements on pages, and then the pages are
 * drawn in order. Pagination comes before drawing because the footer names the total number of
 * pages. begin() must succeed before step() is called; a caller either loops over step() or lets
 * start() spread the steps over the event loop. The target file is replaced only by the commit at
 * the end.
 */
#include "ui/export/hadith_pdf.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/themes.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/transliteration/transleyt.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The writer's resolution: lengths below are in its dots.
constexpr int kDpi = 300;
// At 300 dots per inch 12 points are 50 dots.
constexpr double pt(double points) {
    return points * kDpi / 72.0;
}
constexpr double mm(double millimetres) {
    return millimetres * kDpi / 25.4;
}

// This one stays in millimetres, as the page layout takes it; the lengths below are already in
// dots.
constexpr double kMargin = 18;        // mm, every side
constexpr double kFooter = mm(8);     // the page number's band, inside the bottom margin
constexpr double kEntryGap = mm(7);   // between hadiths
constexpr double kPieceGap = mm(2.5); // between the parts of one hadith
const QColor kInk(0x1F, 0x1F, 0x1F);
const QColor kReferenceInk(0xB8, 0x5C, 0x00);
const QColor kFaintInk(0x6F, 0x79, 0x77);

// A line height for a document laid out for the writer: Qt scales block lengths from the
// screen's 96 dots per inch to the device's.
constexpr double lineHeight(double dots) {
    // Double spacing of 16-point text is 133.3 dots, which is passed as 42.7 and scaled back up by
    // Qt.
    return dots * 96.0 / kDpi;
}

QString plainInScript(const QString &text, bool latin) {
    return HadithCopyText::inScript(text, latin);
}

QString collectionLine(std::int64_t volumeId, bool latin) {
    if (const std::optional<QString> title = HadithCopyText::collectionTitle(volumeId))
        return plainInScript(*title, latin);
    return plainInScript(QStringLiteral("Dusar kalvora"), latin);
}

} // namespace

namespace HadithPdf {

QString htmlInScript(const QString &html, bool latin) {
    return latin ? Transleyt::toLatin(html) : Transleyt::toCyrilic(html);
}

QString cannotWriteMessage(const QString &path, const QString &reason) {
    QString message = t(QStringLiteral("Faylni yozib bo‘lmadi: %1")).arg(path);
    if (!reason.isEmpty())
        message += QStringLiteral(" (") + reason + QLatin1Char(')');
    return message;
}

// The heading gets three lines: collection, book and chapter. A book without a title is shown by
// its number alone, as "2-kitob", and a chapter without a title as its number with "-bob". Entries
// carry no note here.
Document baabDocument(std::int64_t volumeId, const KitaabModel &kitaab,
                      const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths, bool latin) {
    Document document;
    document.latin = latin;
    document.heading << collectionLine(volumeId, latin);
    QString kitaabLine =
        plainInScript(QString::number(kitaab.kitaabNumber) + QStringLiteral("-kitob"), latin);
    const QString kitaabTitle = HadithCopyText::plainText(kitaab.uzTitlePlain.value_or(QString()));
    if (!kitaabTitle.isEmpty())
        kitaabLine += QStringLiteral(". ") + plainInScript(kitaabTitle, latin);
    document.heading << kitaabLine;
    const QString baabTitle = HadithCopyText::plainText(baab.uzTitlePlain.value_or(QString()));
    document.heading << (baabTitle.isEmpty() ? baab.baabNumber.toString().trimmed() +
                                                   plainInScript(QStringLiteral("-bob"), latin)
                                             : plainInScript(baabTitle, latin));
    document.emptyText = plainInScript(QStringLiteral("Ushbu bobda hadis keltirilmagan."), latin);
    for (const HadithModel &hadith : hadiths) {
        const HadithCopyText::Source source =
            HadithCopyText::sourceIn(hadith, kitaab, baab, volumeId);
        document.entries.append(
            {hadith.arContent, hadith.uzContent, HadithCopyText::reference(source, latin), {}});
    }
    return document;
}

Document bookmarksDocument(std::int64_t volumeId, const QList<BookmarkModel> &bookmarks, bool latin,
                           const NotesProvider &notes) {
    Document document;
    document.latin = latin;
    document.heading << plainInScript(QStringLiteral("Хатчўп"), latin)
                     << collectionLine(volumeId, latin);
    document.emptyText = plainInScript(QStringLiteral("Ushbu kitobda xatchop olinmagan"), latin);
    for (const BookmarkModel &bookmark : bookmarks) {
        // The list may mix volumes; bookmarks of the others are passed over, and if none remain
        // the document prints emptyText.
        if (bookmark.mainBookId != volumeId)
            continue;
        // The reference is joined from the parts that exist, as in "collection, title, 3-bob,
        // 12-hadis"; an empty title or hadith number drops out together with its comma.
        QStringList parts{collectionLine(volumeId, latin)};
        const QString title = HadithCopyText::plainText(bookmark.bookTitle);
        if (!title.isEmpty())
            parts << plainInScript(title, latin);
        parts << QString::number(bookmark.bobNumber) + plainInScript(QStringLiteral("-bob"), latin);
        if (const QString nr = HadithCopyText::plainText(bookmark.hadisNumber); !nr.isEmpty())
            parts << nr + plainInScript(QStringLiteral("-hadis"), latin);
        Entry entry{bookmark.arContent, bookmark.uzContent, parts.join(QStringLiteral(", ")), {}};
        if (notes)
            entry.note = notes(volumeId, bookmark.hadithId).trimmed();
        document.entries.append(entry);
    }
    return document;
}

// Runs the whole job in one blocking call, with no signals and no event loop. The result is "" on
// success, otherwise the reason.
QString write(const Document &document, const QString &path) {
    PdfExport job(document, path);
    if (!job.begin())
        return job.message();
    while (job.step()) {
    }
    return job.message();
}

} // namespace HadithPdf

struct PdfExport::Impl {
    // A piece of the flow: one text laid out for the column's width.
    struct Piece {
        std::unique_ptr<QTextDocument> document;
        QColor color;
        // Left out when the piece starts at the top of a page.
        double gapBefore = 0;
        // Moves to the next page with the first line of the piece after it.
        bool keepWithNext = false;
        double height = 0;
        // Where a page may end inside the piece: the tops of its lines after the first, and its
        // end.
        std::vector<double> breaks;
    };
    // A stretch [from, to) of a piece drawn at top of a page.
    struct Placement {
        int page;
        int piece;
        double from, to, top;
    };

    HadithPdf::Document source;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // pieces, whose layouts point at the writer, and the painter go before the writer, and the
    // writer before the file it writes to.
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    double width = 0;
    double pageHeight = 0; // of the flow, without the footer band
    std::vector<Piece> pieces;
    std::vector<Placement> placements;
    int pages = 0;
    // These two counters are the whole state of step(): the next entry to lay out, then the next
    // page to draw.
    int nextEntry = -1; // -1: the heading comes first
    int nextPage = -1;  // -1: not paginated yet

    explicit Impl(HadithPdf::Document document, const QString &path)
        : source(std::move(document)), file(path) {}

    // Needs the writer made by begin(), since the text is measured against it. Each call must be
    // followed by finishPiece() before the next one, because that works on the last piece. The
    // returned pointer survives growth of the vector, as the document is owned through a
    // unique_ptr.
    QTextDocument *newDocument(const QFont &font) {
        auto document = std::make_unique<ContentDocument>();
        document->setUndoRedoEnabled(false);
        document->setDocumentMargin(0);
        document->documentLayout()->setPaintDevice(writer.get());
        document->setDefaultFont(font);
        Piece piece;
        piece.document = std::move(document);
        pieces.push_back(std::move(piece));
        return pieces.back().document.get();
    }

    // Fixes the width, which settles the line breaks, and then records the height and the places
    // where a page may end. Text, fonts and style must be complete by now, as later changes would
    // not be measured.
    void finishPiece(const QColor &color, double gapBefore, bool keepWithNext) {
        Piece &piece = pieces.back();
        piece.color = color;
        piece.gapBefore = gapBefore;
        piece.keepWithNext = keepWithNext;
        QTextDocument &document = *piece.document;
        keepShapedText(document);
        document.setTextWidth(width);
        piece.height = document.size().height();
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const double top = layout->blockBoundingRect(block).top();
            const QTextLayout *lines = block.layout();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const double y = top + lines->lineAt(i).y();
                if (y > 0.5)
                    piece.breaks.push_back(y);
            }
        }
        // The end is added to every piece, so breaks is never empty and paginate() may take its
        // front. Three lines of 50 dots give 50, 100 and 150. Sorting matters because paginate()
        // takes the last break that fits as the furthest one.
        piece.breaks.push_back(piece.height);
        std::sort(piece.breaks.begin(), piece.breaks.end());
    }

    void addPlain(const QString &text, const QFont &font, const QColor &color, double gapBefore,
                  bool keepWithNext, Qt::Alignment alignment = Qt::AlignLeft) {
        QTextDocument *document = newDocument(font);
        document->setDefaultTextOption(QTextOption(alignment));
        document->setPlainText(text);
        finishPiece(color, gapBefore, keepWithNext);
    }

    void addHeading() {
        // Every heading line is kept with the piece after it, so the heading does not end a page
        // by itself.
        for (int i = 0; i < source.heading.size(); ++i)
            addPlain(source.heading[i],
                     i == 0 ? fonts::interfaceFont(pt(17), fonts::semiBold)
                            : fonts::interfaceFont(pt(12), fonts::medium),
                     i == 0 ? kInk : kFaintInk, i == 0 ? 0 : mm(1.5), true);
        if (source.entries.isEmpty())
            addPlain(source.emptyText, fonts::interfaceFont(pt(12), fonts::medium),
                     QColor(0xDD, 0x4B, 0x4B), kEntryGap, false);
    }

    // Adds up to four pieces: reference, Arabic, Uzbek and note. Without Arabic text the reference
    // is followed directly by the Uzbek piece, which is added in any case, so there is always
    // something to keep it with.
    void addEntry(const HadithPdf::Entry &entry, bool first) {
        addPlain(entry.reference, fonts::interfaceFont(pt(10.5), fonts::semiBold), kReferenceInk,
                 first ? mm(9) : kEntryGap, true);
        const QString arabic =
            StringExtensions::arabicCardText(BoundedHtml::shown(entry.arabicHtml));
        if (!QStringView(arabic).trimmed().isEmpty()) {
            // The Arabic face has no '-' or ':': the interface face draws them, so that only the
            // program's own fonts go into the file.
            QFont font = fonts::arabicFont(pt(16));
            font.setFamilies(
                {QLatin1String(fonts::arabicFamily), QLatin1String(fonts::interfaceFamily)});
            QTextDocument *document = newDocument(font);
            // The digits in the Arabic face too: the interface face has no Arabic-Indic digits.
            document->setDefaultStyleSheet(
                QStringLiteral(".numbers { font-size: %1px; font-weight: 600; }").arg(pt(12)));
            setRightToLeftHtml(*document, arabic, lineHeight(2.0 * pt(16)));
            finishPiece(kInk, kPieceGap, false);
        }
        const bool latin = source.latin;
        const QString uzbek = BoundedHtml::shown(entry.uzbekHtml, [latin](const QString &html) {
            return HadithPdf::htmlInScript(html, latin);
        });
        QTextDocument *document = newDocument(fonts::interfaceFont(pt(11)));
        // A default style sheet applies only to HTML set after it, so it has to come before
        // setHtml().
        document->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(kInk.name()));
        document->setHtml(uzbek);
        finishPiece(kInk, kPieceGap, false);
        // The label follows the chosen script, while the note is printed as the reader wrote it.
        if (!entry.note.isEmpty())
            addPlain(plainInScript(QStringLiteral("Izoh"), latin) + QStringLiteral(": ") +
                         entry.note,
                     fonts::interfaceFont(pt(10.5), fonts::regular), kFaintInk, kPieceGap, false);
    }

    // Walks the pieces from top to bottom with y as the height used on the current page. For
    // example, with 300-dot pages and y at 180, a piece of five 50-dot lines has room for 120: it
    // is cut at 100, and its stretch from 100 to 250 goes to the top of the next page, leaving y
    // at 150.
    void paginate() {
        int page = 0;
        double y = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece &piece = pieces[i];
            if (y > 0)
                y += piece.gapBefore;
            // At least the first line where the piece starts; a reference with the first line of
            // what it names.
            double need = piece.breaks.front();
            // A reference 50 high, a gap of 30 and a first line of 65 need 145 dots, so at y 170
            // of a 300-dot page the reference moves on with its text. The look ahead covers one
            // piece.
            if (piece.keepWithNext && i + 1 < pieces.size())
                need = piece.height + pieces[i + 1].gapBefore + pieces[i + 1].breaks.front();
            if (y > 0 && y + need > pageHeight) {
                ++page;
                y = 0;
            }
            double from = 0;
            while (true) {
                const double room = pageHeight - y;
                // The 0.01 absorbs rounding, which could otherwise push the last line onto a page
                // of its own.
                if (piece.height - from <= room + 0.01) {
                    placements.push_back({page, int(i), from, piece.height, y});
                    y += piece.height - from;
                    break;
                }
                double cut = 0;
                for (double b : piece.breaks)
                    if (b > from + 0.01 && b <= from + room)
                        cut = b;
                // No line end fits. On a partly filled page the piece is tried again on a fresh
                // one; on an empty page that would repeat for ever, so the line itself is cut.
                if (cut == 0) {
                    if (y > 0) {
                        ++page;
                        y = 0;
                        continue;
                    }
                    cut = from + room; // a single line taller than a page
                }
                placements.push_back({page, int(i), from, cut, y});
                from = cut;
                ++page;
                y = 0;
            }
        }
        pages = page + 1;
    }

    void drawPage(int page) {
        // The painter opened the first page when it began, so a new page is asked for from the
        // second on.
        if (page > 0)
            writer->newPage();
        for (const Placement &placement : placements) {
            if (placement.page != page)
                continue;
            const Piece &piece = pieces[size_t(placement.piece)];
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, piece.color);
            context.clip = QRectF(0, placement.from, width, placement.to - placement.from);
            painter.save();
            // Shifts the piece so that its line at from lands on top. The clip is set after the
            // shift and is therefore in the piece's own coordinates; it hides the lines that
            // belong to other pages.
            painter.translate(0, placement.top - placement.from);
            painter.setClipRect(context.clip);
            piece.document->documentLayout()->draw(&painter, context);
            painter.restore();
        }
        painter.setPen(kFaintInk);
        painter.setFont(fonts::interfaceFont(pt(9)));
        painter.drawText(QRectF(0, pageHeight, width, kFooter), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
};

// Impl has to receive path before it is moved into _path. Members are initialised in the order of
// their declaration, so _d must stay declared ahead of _path.
PdfExport::PdfExport(HadithPdf::Document document, QString path, QObject *parent)
    : QObject(parent), _d(std::make_unique<Impl>(std::move(document), path)),
      _path(std::move(path)) {}

// A job destroyed half-way drops its output, and a file that was at the path before stays as it
// was. The painter is ended first, while its writer and file still exist.
PdfExport::~PdfExport() {
    if (_d->painter.isActive())
        _d->painter.end();
    if (!_done)
        _d->file.cancelWriting();
}

// Opens the output and sets up the page. After a failure the job counts as done, so step() does
// nothing and message() holds the reason.
bool PdfExport::begin() {
    if (!_d->file.open(QIODevice::WriteOnly)) {
        _message = HadithPdf::cannotWriteMessage(_path, _d->file.errorString());
        _done = true;
        return false;
    }
    _d->writer = std::make_unique<QPdfWriter>(&_d->file);
    QPdfWriter &writer = *_d->writer;
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMargin, kMargin, kMargin, kMargin),
                                     QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("Dusar kalvora"));
    writer.setTitle(_d->source.heading.join(QStringLiteral(" — ")));
    // Resolution and page layout are set before this, because beginning to paint starts the first
    // page with them.
    if (!_d->painter.begin(&writer)) {
        _message = HadithPdf::cannotWriteMessage(_path, QString());
        _d->file.cancelWriting();
        _done = true;
        return false;
    }
    // The writer's size leaves out the margins; the footer band is taken from the bottom of what
    // remains.
    _d->width = writer.width();
    _d->pageHeight = writer.height() - kFooter;
    return true;
}

// Does one unit of work: the heading, one entry, the pagination or one page. Two entries on three
// pages take 1 + 2 + 1 + 3 = 7 calls, and the seventh also commits the file and returns false.
bool PdfExport::step() {
    if (_done)
        return false;
    // A request to cancel is honoured between units, and one that comes after the job is done
    // changes nothing.
    if (_cancelled) {
        _d->painter.end();
        _d->file.cancelWriting();
        _message = t(QStringLiteral("Bekor qilindi"));
        _done = true;
        return false;
    }
    Impl &d = *_d;
    const int entries = int(d.source.entries.size());
    if (d.nextEntry < 0) {
        d.addHeading();
        d.nextEntry = 0;
    } else if (d.nextEntry < entries) {
        d.addEntry(d.source.entries[d.nextEntry], d.nextEntry == 0);
        ++d.nextEntry;
    } else if (d.nextPage < 0) {
        d.paginate();
        d.nextPage = 0;
    } else if (d.nextPage < d.pages) {
        d.drawPage(d.nextPage);
        ++d.nextPage;
    }
    if (d.nextPage >= 0 && d.nextPage >= d.pages) {
        finish();
        return false;
    }
    return true;
}

void PdfExport::finish() {
    // Ending the painter completes the PDF in the file, so it must come before the commit. The
    // message stays empty unless the commit fails, and that is how runSlice() tells success.
    _d->painter.end();
    if (!_d->file.commit())
        _message = HadithPdf::cannotWriteMessage(_path, _d->file.errorString());
    _done = true;
}

void PdfExport::start() {
    if (!begin()) {
        // Reported from the event loop and not from within start(), so the caller has time to
        // connect to the signal.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(false, _message); });
        return;
    }
    QTimer::singleShot(0, this, &PdfExport::runSlice);
}

void PdfExport::runSlice() {
    QElapsedTimer clock;
    clock.start();
    const int before = percent();
    // At least one step runs in each slice, however short the limit, so the job moves forward. The
    // clock is read between steps, and a long entry can overrun it.
    bool more = step();
    while (more && clock.elapsed() < _sliceMs)
        more = step();
    if (percent() != before)
        Q_EMIT progressChanged(percent());
    if (more) {
        QTimer::singleShot(0, this, &PdfExport::runSlice);
        return;
    }
    // Nothing may follow this, as a receiver may have arranged for the job's deletion.
    Q_EMIT finished(_message.isEmpty(), _message);
}

void PdfExport::cancel() {
    _cancelled = true;
}

// With 10 entries, the heading and four of them laid out give 70 * 5 / 11, shown as 31. With
// everything laid out and two of four pages drawn it is 70 + 15 = 85. A failed or cancelled job
// also reads 100.
int PdfExport::percent() const {
    if (_done)
        return 100;
    const Impl &d = *_d;
    // Laying out the hadiths is most of the work; drawing the pages the rest.
    const double entries = double(d.source.entries.size()) + 1;
    const double laid = d.nextEntry < 0 ? 0 : double(d.nextEntry) + 1;
    const double drawn = d.nextPage < 0 ? 0 : double(d.nextPage) / std::max(1, d.pages);
    return int(70.0 * laid / entries + 30.0 * drawn);
}

// Zero until the pagination step has run.
int PdfExport::pageCount() const {
    return _d->pages;
}
