#include "ui/screens/books_and_chapters/bab_view.h"

#include "blocs/sub_books/volume_reading_state.h"
#include "data/models/bookmark_model.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {
const QColor kNearBlack(0x24, 0x24, 0x24);

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// The introduction of a kitaab: each "arabic" element becomes a right-to-left paragraph showing
// its inner HTML as plain text.
QString arabicParagraphs(const QString &content) {
    static const QRegularExpression arabic(
        QStringLiteral("<arabic\\b[^>]*>(.*?)</arabic\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype at = 0;
    for (auto it = arabic.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += content.mid(at, match.capturedStart() - at);
        out += QStringLiteral("<p dir='rtl' align='right' class='arabic'>") +
               escaped(match.captured(1)) + QStringLiteral("</p>");
        at = match.capturedEnd();
    }
    out += content.mid(at);
    return out;
}

// A laid-out piece of rich text and the colour it is drawn in.
struct TextBlock {
    std::shared_ptr<QTextDocument> document;
    QColor color;
    // Space the block's layout leaves after its last line that is not part of it.
    double trailing = 0;
    double height() const { return document->size().height() - trailing; }
};

// A tall line height shares its extra space above and below the text, as the reader's other
// screens do; Qt puts all of it below. The first line is moved down by half the extra and the
// other half below the last line is not counted.
void centreTallLines(TextBlock &block, const QFont &font, double percent) {
    if (percent <= 100)
        return;
    const double half = (percent / 100.0 - 1.0) / 2.0 * QFontMetricsF(font).lineSpacing();
    QTextBlock first = block.document->begin();
    if (!first.isValid())
        return;
    QTextBlockFormat format = first.blockFormat();
    format.setTopMargin(format.topMargin() + half);
    QTextCursor(first).setBlockFormat(format);
    block.trailing = half;
}

QFont pixelFont(const QString &family, double pixels, int weight = 400) {
    QFont font(family);
    font.setPixelSize(qMax(1, int(std::lround(pixels))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Qt reads line heights only per block, and sets no right-to-left layout of its own: each block
// gets its factor, and every block of a right-to-left text (or a block that asks for it) is laid
// out from the right.
void setBlockLayout(QTextDocument &document, double rtlPercent, double otherPercent,
                    bool allRightToLeft) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const bool rtl = allRightToLeft || format.layoutDirection() == Qt::RightToLeft;
        if (rtl)
            format.setLayoutDirection(Qt::RightToLeft);
        format.setLineHeight(rtl ? rtlPercent : otherPercent, QTextBlockFormat::ProportionalHeight);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

TextBlock makeBlock(const QFont &font, const QString &styleSheet, const QString &html,
                    const QColor &color, double width) {
    TextBlock block;
    block.color = color;
    block.document = std::make_shared<ContentDocument>();
    block.document->setUndoRedoEnabled(false);
    block.document->setDocumentMargin(0);
    block.document->setDefaultFont(font);
    block.document->setDefaultStyleSheet(styleSheet);
    block.document->setHtml(html);
    block.document->setTextWidth(width);
    return block;
}

QString px(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral("px");
}
} // namespace

// The painted content of BabView: every block laid out for the current width, only the visible
// ones painted.
class BabCanvas : public QWidget {
public:
    explicit BabCanvas(BabView *view) : QWidget(view), _view(view) {
        setMouseTracking(true);
    }

    void rebuild() {
        _laidOutWidth = -1;
        relayout();
        update();
    }

    QRect entryRect(int i) const {
        return i >= 0 && i < int(_entryRects.size()) ? _entryRects[size_t(i)] : QRect();
    }
    QRect directRect() const { return _directRect; }

protected:
    void resizeEvent(QResizeEvent *) override {
        if (width() != _laidOutWidth)
            relayout();
    }

    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = myTheme().theme();
        const QRect clip = event->rect();
        const double radius = du::r(12);
        const auto box = [&](const QRect &r) {
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            painter.fillPath(path, theme.surface);
        };
        const auto drawDoc = [&](const TextBlock &block, QPointF at) {
            painter.save();
            painter.translate(at);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, block.color);
            context.clip = QRectF(clip).translated(-at);
            block.document->documentLayout()->draw(&painter, context);
            painter.restore();
        };
        if (_intro.document && _introRect.intersects(clip))
            drawDoc(_intro, _introRect.topLeft());
        if (_directRect.isValid() && _directRect.intersects(clip)) {
            box(_directRect);
            painter.setPen(theme.text.titleMedium.color);
            QFont font(QStringLiteral("Poppins"));
            font.setPixelSize(qMax(1, du::ri(16)));
            font.setWeight(QFont::Medium);
            painter.setFont(font);
            const int pad = du::wi(16);
            painter.drawText(_directRect.adjusted(pad, 0, -pad, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, _view->_directLabel);
            const int icon = du::ri(24);
            painter.drawPixmap(
                QPoint(_directRect.right() - pad - icon, _directRect.center().y() - icon / 2),
                SvgIcon::render(QStringLiteral("assets/svg/chevron_left_xl.svg"), QSize(icon, icon),
                                theme.text.titleMedium.color, devicePixelRatioF()));
        }
        for (size_t i = 0; i < _entryRects.size(); ++i) {
            const QRect &r = _entryRects[i];
            if (!r.intersects(clip) || !_view->_entries[qsizetype(i)].baab)
                continue;
            box(r);
            const EntryBlocks &blocks = _entryBlocks[i];
            const double pad = du::w(16);
            double y = r.top() + du::h(12);
            drawDoc(blocks.arabic, QPointF(r.left() + pad, y));
            y += blocks.arabic.height();
            drawDoc(blocks.count, QPointF(r.left() + pad, y));
            y += blocks.count.height() + du::h(6);
            drawDoc(blocks.uzbek, QPointF(r.left() + pad, y));
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        setCursor(hit(event->position().toPoint()) != kNothing ? Qt::PointingHandCursor
                                                              : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int target = hit(event->position().toPoint());
        if (target == kDirect)
            _view->openDirectHadiths();
        else if (target >= 0)
            _view->openEntry(target);
    }

private:
    static constexpr int kNothing = -2;
    static constexpr int kDirect = -1;

    struct EntryBlocks {
        TextBlock arabic;
        TextBlock count;
        TextBlock uzbek;
    };

    int hit(QPoint at) const {
        if (_directRect.contains(at))
            return kDirect;
        for (size_t i = 0; i < _entryRects.size(); ++i)
            if (_entryRects[i].contains(at) && _view->_entries[qsizetype(i)].baab)
                return int(i);
        return kNothing;
    }

    void relayout() {
        _laidOutWidth = width();
        const AppTheme &theme = myTheme().theme();
        const QColor color = theme.text.titleMedium.color;
        const double side = du::w(16);
        const double inner = qMax(10.0, width() - 2 * side);
        const double entryInner = qMax(10.0, inner - 2 * du::w(16));
        double y = du::h(8);

        _intro = {};
        _introRect = {};
        if (!_view->_introductionHtml.isEmpty()) {
            const QString sheet = QStringLiteral("p.arabic { font-family: MeQuran; font-size: %1; }")
                                      .arg(px(du::sp(20)));
            _intro = cachedBlock(pixelFont(QStringLiteral("Poppins"), du::sp(18)), sheet,
                                 _view->_introductionHtml, color, inner, false, 250, 160);
            _introRect = QRect(int(side), int(y), int(inner), int(std::ceil(_intro.height())));
            y += _intro.height() + du::h(16);
        }

        _directRect = {};
        if (_view->_directBoxShown) {
            _directRect = QRect(int(side), int(y), int(inner), du::hi(56));
            y += _directRect.height() + du::h(16);
        }

        const QString arabicSheet =
            QStringLiteral(".numbers { font-family: Poppins; font-size: %1; font-weight: 600; }")
                .arg(px(du::sp(18)));
        const QFont arabicFont = pixelFont(QStringLiteral("MeQuran"), du::sp(20));
        const QFont lineFont = pixelFont(QStringLiteral("Poppins"), du::sp(16));
        _entryRects.clear();
        _entryBlocks.clear();
        _entryRects.reserve(size_t(_view->_entries.size()));
        _entryBlocks.reserve(size_t(_view->_entries.size()));
        for (const BabView::Entry &entry : _view->_entries) {
            EntryBlocks blocks;
            if (!entry.baab) {
                // The gap of a kitaab that has only its introduction.
                _entryRects.emplace_back(int(side), int(y), int(inner), du::hi(16));
                _entryBlocks.push_back(std::move(blocks));
                y += du::h(16) + du::h(12);
                continue;
            }
            blocks.arabic = cachedBlock(arabicFont, arabicSheet, entry.arabicHtml, color,
                                        entryInner, true, 300, 300);
            blocks.count = cachedBlock(lineFont, {}, escaped(entry.countLine), color, entryInner,
                                       false, 100, 100);
            blocks.uzbek = cachedBlock(lineFont, {}, entry.uzbekHtml, color, entryInner, false,
                                       100, 100);
            const double height = du::h(12) + blocks.arabic.height() + blocks.count.height() +
                                  du::h(6) + blocks.uzbek.height() + du::h(12);
            _entryRects.emplace_back(int(side), int(y), int(inner), int(std::ceil(height)));
            _entryBlocks.push_back(std::move(blocks));
            y += height + du::h(12);
        }
        setMinimumHeight(int(std::ceil(y)));
    }

    // A drawing after a keystroke mostly shows the same entries again: their laid-out texts are
    // kept, keyed by everything that shapes them, until the cache grows large.
    TextBlock cachedBlock(const QFont &font, const QString &styleSheet, const QString &html,
                          const QColor &color, double width, bool rightToLeft, double rtlPercent,
                          double otherPercent) {
        const QString key = font.key() + QChar(1) + styleSheet + QChar(1) + color.name() +
                            QChar(1) + QString::number(width) + QChar(1) +
                            QString::number(rtlPercent) + QChar(1) + QString::number(otherPercent) +
                            (rightToLeft ? QStringLiteral("\1r") : QStringLiteral("\1l")) + html;
        const auto found = _cache.constFind(key);
        if (found != _cache.constEnd())
            return *found;
        TextBlock block = makeBlock(font, styleSheet, html, color, width);
        setBlockLayout(*block.document, rtlPercent, otherPercent, rightToLeft);
        if (rightToLeft)
            centreTallLines(block, font, rtlPercent);
        if (_cache.size() >= 3000)
            _cache.clear();
        _cache.insert(key, block);
        return block;
    }

    BabView *_view;
    QHash<QString, TextBlock> _cache;
    int _laidOutWidth = -1;
    TextBlock _intro;
    QRect _introRect;
    QRect _directRect;
    std::vector<QRect> _entryRects;
    std::vector<EntryBlocks> _entryBlocks;
};

BabView::BabView(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _canvas = new BabCanvas(this);
    setWidget(_canvas);
    viewport()->setAutoFillBackground(false);
    _canvas->setAutoFillBackground(false);
}

BabView::~BabView() = default;

QString BabView::arabicTitleHtml(const QString &arTitle) {
    return BookmarkModel::arabicCardText(arTitle);
}

QString BabView::countLine(const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths) {
    QString line = baab.baabNumber.toString() + QStringLiteral("-") + t(QStringLiteral("bob")) +
                   QStringLiteral(" ");
    if (hadiths.isEmpty())
        return line + t(QStringLiteral("(бу бобда ҳадис келтирилмаган)"));
    QString range;
    if (hadiths.size() == 1)
        range = hadiths.first().hadisNr + QStringLiteral("-hadis)");
    else
        range = hadiths.first().hadisNr + QStringLiteral("\u2013") + hadiths.last().hadisNr +
                QStringLiteral("-hadislar)");
    return line + t(QStringLiteral("(") + QString::number(hadiths.size()) +
                    QStringLiteral(" ta hadis) (") + range);
}

QString BabView::directLabel(const QList<HadithModel> &direct) {
    if (direct.isEmpty())
        return {};
    if (direct.size() == 1)
        return direct.first().hadisNr + QStringLiteral("-") + t(QStringLiteral("hadis"));
    return direct.first().hadisNr + QStringLiteral("\u2013") + direct.last().hadisNr +
           QStringLiteral("-") + t(QStringLiteral("hadislar"));
}

void BabView::draw(const VolumeReadingState &state, std::int64_t volumeId) {
    if (!state.selectedKitaab())
        return;
    _kitaab = *state.selectedKitaab();
    _volumeId = volumeId;
    _highlight = state.highlightText();
    _baabs = state.baabsOfKitaab(_kitaab);
    _kitaabHadiths = state.hadithsOfKitaab(_kitaab);
    _directHadiths = state.directHadithsOfKitaab(_kitaab);

    const QString content = _kitaab.content.value_or(QString());
    const bool hasIntroduction = !content.trimmed().isEmpty();
    _introductionHtml = hasIntroduction ? arabicParagraphs(t(content)) : QString();

    // Decided before this drawing lays out its baabs, with the baab of an earlier one.
    _directBoxShown = !_directHadiths.isEmpty() && _chapter.has_value() && _chapter->has_value();
    _directLabel = _directBoxShown ? directLabel(_directHadiths) : QString();
    if (_directBoxShown)
        _directBaab = **_chapter;

    _entries.clear();
    if (_baabs.isEmpty() && hasIntroduction) {
        _entries.append(Entry{std::nullopt, {}, {}, {}, 0});
        _chapter = std::optional<KalvoraBaabModel>();
    }
    for (int i = 0; i < int(_baabs.size()); ++i) {
        const KalvoraBaabModel &baab = _baabs[i];
        Entry entry;
        entry.baab = baab;
        entry.position = i;
        entry.arabicHtml = arabicTitleHtml(baab.arTitle.value_or(QString()));
        entry.countLine = countLine(baab, state.hadithsOfBaab(baab, _kitaab));
        entry.uzbekHtml = t(StringExtensions::removeBob(baab.uzTitlePlain.value_or(QString())));
        _entries.append(std::move(entry));
        _chapter = std::optional<KalvoraBaabModel>(baab);
    }
    _canvas->rebuild();
}

QRect BabView::entryRect(int i) const {
    return _canvas->entryRect(i);
}

QRect BabView::directBoxRect() const {
    return _canvas->directRect();
}

void BabView::openEntry(int i) {
    if (i < 0 || i >= int(_entries.size()) || !_entries[i].baab)
        return;
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator)
        return;
    navigator->push(new HadithViewOverlay(_baabs, _kitaab, _kitaabHadiths, _highlight, _volumeId,
                                          _entries[i].position),
                    Navigator::Transition::slide);
}

void BabView::openDirectHadiths() {
    if (!_directBoxShown)
        return;
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator)
        return;
    // The current baab when there is one; otherwise the one that let the box appear.
    const KalvoraBaabModel baab =
        (_chapter && *_chapter) ? **_chapter : _directBaab.value_or(KalvoraBaabModel());
    navigator->push(new HadithView(baab, _kitaab, _directHadiths, _highlight, _volumeId),
                    Navigator::Transition::slide);
}
