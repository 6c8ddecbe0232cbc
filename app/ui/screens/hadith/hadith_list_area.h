#pragma once

#include "data/models/hadith_model.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

// The scrolling column of the hadith view: the baab's preface, then one card per hadith (Arabic
// text, Uzbek text, bookmark button), or the empty-baab message.
//
// Cards are painted, not built from widgets: each card's texts are QTextDocuments laid out for
// the current width, text sizes and script and kept until one of those changes. Only what is
// visible is laid out before a frame is painted; the rest starts with an estimated height that
// a background pass replaces with the real one, a few cards per turn of the event loop, keeping
// the text at the top of the viewport where it is.
class HadithListArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HadithListArea(QWidget *parent = nullptr);
    ~HadithListArea() override;

    // Replaces the whole column and scrolls to its top. prefaceHtml empty: no preface box.
    void setContent(QString prefaceHtml, QList<HadithModel> hadiths,
                    std::optional<QString> highlight);
    // Decides the look of each bookmark button; asked at every paint.
    void setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked);

    int cardCount() const { return int(_cards.size()); }
    bool hasPreface() const { return bool(_preface); }
    // The empty-baab message in the interface script, or "" when there are hadiths.
    QString emptyMessage() const;

    // The card's documents as they are painted now (laid out on demand).
    QTextDocument *arabicDocument(int index);
    QTextDocument *uzbekDocument(int index);
    QTextDocument *prefaceDocument();
    // The Uzbek HTML the card renders: the interface script, the search underlined.
    QString uzbekHtml(int index);
    // The bookmark label the card shows now.
    QString bookmarkLabel(int index) const;

    // Geometry in viewport coordinates, for the current scroll position.
    QRect cardRect(int index);
    QRect bookmarkButtonRect(int index);
    void scrollToCard(int index);
    // Whether every height is a laid-out one (no estimates left).
    bool allMeasured() const;
    // The height of the whole column, estimates included.
    int contentHeight() const;

Q_SIGNALS:
    void bookmarkClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Card;
    // The settings a laid-out document depends on.
    struct ArabicKey {
        int width = -1;
        double size = 0;
        bool operator==(const ArabicKey &) const = default;
    };
    struct UzbekKey {
        int width = -1;
        double size = 0;
        bool latin = false;
        bool operator==(const UzbekKey &) const = default;
    };
    struct PrefaceKey {
        int width = -1;
        double arabic = 0;
        double uzbek = 0;
        bool operator==(const PrefaceKey &) const = default;
    };
    // Which item sits at the top of the viewport and how far into it.
    struct Anchor {
        int item = 0;
        double into = 0;
    };

    int itemCount() const;
    // Item 0 is the preface when there is one; then the cards or the empty message.
    int cardOfItem(int item) const;
    int itemOfCard(int card) const;

    int textWidth() const;
    ArabicKey arabicKey() const;
    UzbekKey uzbekKey() const;
    PrefaceKey prefaceKey() const;

    // Lays out the item for the current settings (no-op when it is) and records its height.
    void layOutItem(int item);
    double estimateItem(int item) const;
    void recomputeOffsets();
    void updateScrollRange();
    Anchor anchor() const;
    void restore(const Anchor &anchor);
    int itemAt(double y) const;
    // Lays out what the viewport shows, keeping the top item in place.
    void prepareVisible();
    // All settings changed (size, script, width): heights become estimates again.
    void settingsChanged();
    void measureSome();
    void scheduleMeasuring();

    QRectF itemRect(int item) const;
    QRectF buttonRectInCard(int card, const QRectF &cardRect) const;
    int cardAtButton(const QPoint &pos);

    std::unique_ptr<Card> _preface;
    std::vector<std::unique_ptr<Card>> _cards;
    std::optional<QString> _highlight;
    std::function<bool(const HadithModel &)> _isBookmarked;

    // Heights and top offsets of the items, in pixels; _measured tells real heights from guesses.
    std::vector<double> _heights;
    std::vector<double> _offsets;
    std::vector<bool> _measured;
    int _unmeasured = 0;
    int _measureCursor = 0;
    // Learnt text height per character and squared font pixel, per unit of width.
    double _arabicDensity = 0;
    double _uzbekDensity = 0;
    double _arabicSamples = 0;
    double _uzbekSamples = 0;

    int _lastWidth = -1;
    bool _adjustingScroll = false;
    QTimer _measureTimer;
    // The two looks of the bookmark picture at the size last drawn.
    QPixmap _bookmarkIcon;
    QPixmap _bookmarkedIcon;
    QSize _iconSize;
    double _iconRatio = 0;
};
