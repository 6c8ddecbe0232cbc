#include "ui/screens/books_and_chapters/kitaab_list.h"

#include "ui/widgets/content_document.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {
const QColor kSelectedFill(0xFF, 0x96, 0x20);
const QColor kNearBlack(0x24, 0x24, 0x24);
} // namespace

// The painted rows. A row's laid-out text is kept while its text, colour and width stay the
// same, so a keystroke that filters the list does not lay out every title again.
class KitaabCanvas : public QWidget {
public:
    explicit KitaabCanvas(KitaabList *list) : QWidget(list), _list(list) {
        setMouseTracking(true);
    }

    void rebuild() {
        relayout();
        update();
    }

    QRect rowRect(int i) const {
        return i >= 0 && i < int(_rects.size()) ? _rects[size_t(i)] : QRect();
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        if (width() != _laidOutWidth)
            relayout();
    }

    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = myTheme().theme();
        for (size_t i = 0; i < _rects.size(); ++i) {
            const QRect &r = _rects[i];
            if (!r.intersects(event->rect()))
                continue;
            QPainterPath path;
            path.addRoundedRect(r, du::r(10), du::r(10));
            painter.fillPath(path, _list->isSelected(int(i)) ? kSelectedFill : theme.surface);
            painter.save();
            painter.translate(r.left() + du::w(14), r.top() + du::h(12));
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, _colors[i]);
            _docs[i]->documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        setCursor(hit(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                       : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) {
            const int row = hit(event->position().toPoint());
            if (row >= 0)
                _list->tap(row);
        }
    }

private:
    int hit(QPoint at) const {
        for (size_t i = 0; i < _rects.size(); ++i)
            if (_rects[i].contains(at))
                return int(i);
        return -1;
    }

    std::shared_ptr<QTextDocument> document(const QString &html, double width) {
        const QString key = QString::number(du::sp(16)) + QStringLiteral("|") +
                            QString::number(width) + QStringLiteral("|") + html;
        auto found = _cache.constFind(key);
        if (found != _cache.constEnd())
            return *found;
        auto doc = std::make_shared<ContentDocument>();
        doc->setDocumentMargin(0);
        doc->setUndoRedoEnabled(false);
        QFont font(QStringLiteral("Poppins"));
        font.setPixelSize(qMax(1, du::ri(16)));
        doc->setDefaultFont(font);
        doc->setHtml(html);
        doc->setTextWidth(width);
        if (_cache.size() > 4000)
            _cache.clear();
        _cache.insert(key, doc);
        return doc;
    }

    void relayout() {
        _laidOutWidth = width();
        const bool dark = myTheme().isDark();
        const double side = du::w(4);
        const double inner = qMax(10.0, width() - 2 * side - 2 * du::w(14));
        _rects.clear();
        _docs.clear();
        _colors.clear();
        double y = 0;
        for (int i = 0; i < int(_list->_rows.size()); ++i) {
            const QColor color = (_list->isSelected(i) || dark) ? QColor(Qt::white) : kNearBlack;
            auto doc = document(_list->_rows[i].html, inner);
            const double height = doc->size().height() + 2 * du::h(12);
            _rects.emplace_back(int(side), int(y), int(width() - 2 * side), int(std::ceil(height)));
            _docs.push_back(std::move(doc));
            _colors.push_back(color);
            y += height + du::h(8);
        }
        setMinimumHeight(int(std::ceil(y)));
    }

    KitaabList *_list;
    int _laidOutWidth = -1;
    std::vector<QRect> _rects;
    std::vector<std::shared_ptr<QTextDocument>> _docs;
    std::vector<QColor> _colors;
    QHash<QString, std::shared_ptr<QTextDocument>> _cache;
};

KitaabList::KitaabList(OnTap onTap, QWidget *parent) : QScrollArea(parent), _onTap(std::move(onTap)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _canvas = new KitaabCanvas(this);
    setWidget(_canvas);
    viewport()->setAutoFillBackground(false);
    _canvas->setAutoFillBackground(false);
}

KitaabList::~KitaabList() = default;

QString KitaabList::rowHtml(const KitaabModel &kitaab, int baabCount) {
    return t(kitaab.uzTitlePlain.value_or(QString()).trimmed()) + QStringLiteral(" (") +
           QString::number(baabCount) + QStringLiteral(" ") + t(QStringLiteral("ta bob")) +
           QStringLiteral(")");
}

void KitaabList::setRows(QList<Row> rows, int selectedPosition) {
    _rows = std::move(rows);
    _selected = selectedPosition;
    _canvas->rebuild();
}

QRect KitaabList::rowRect(int position) const {
    return _canvas->rowRect(position);
}

void KitaabList::tap(int position) {
    if (position >= 0 && position < int(_rows.size()) && _onTap)
        _onTap(position, _rows[position].kitaab);
}
