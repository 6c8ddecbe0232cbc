#pragma once

#include "data/models/hadith_model.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

// The items of the hadith view's column: the baab's preface, then one card per hadith (Arabic
// text, Uzbek text, bookmark button), or the empty-baab message.
//
// Each card's texts are documents laid out for the current width, text sizes and script and kept
// until one of those changes; a card not laid out yet is estimated from how tall text has run
// per character in the cards measured so far. A card is laid out in pieces when the list asks
// ahead of need (prepareStep), whole when it is about to show.
class HadithCards : public LazyItemDelegate {
public:
    HadithCards();
    ~HadithCards() override;

    // Lengths of the column, in pixels, for the current design size.
    struct Metrics {
        double sideMargin, topMargin, itemGap, padding, radius, textGap, buttonHeight, iconSide,
            iconGap, emptyHeight;
        static Metrics current();
    };

    void setContent(QString prefaceHtml, QList<HadithModel> hadiths,
                    std::optional<QString> highlight);
    void setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked);
    void setOnBookmarkTapped(std::function<void(int card)> onTapped);
    // The reader's note of a hadith (empty: none), shown as plain text under the Uzbek text;
    // asked when a card is laid out (invalidate the card when its note changes).
    void setNoteSource(std::function<QString(const HadithModel &)> noteOf);
    void setOnNoteTapped(std::function<void(int card)> onTapped);
    // The card whose note editor is open under it (-1: none), and the editor's height: that
    // card's item grows by the gap and the editor.
    void setEditorCard(int card, double editorHeight);
    int editorCard() const { return _editorCard; }
    const HadithModel &hadith(int card) const;
    // Painted over each card after its content (the keyboard focus, a brief mark).
    void setCardDecoration(std::function<void(QPainter &, int card, const QRectF &box)> decorate);

    int cardCount() const { return int(_cards.size()); }
    bool hasPreface() const { return bool(_preface); }
    // Item index of a card, and the card of an item (-1 for the preface and the message).
    int itemOfCard(int card) const { return card + (_preface ? 1 : 0); }
    int cardOfItem(int item) const;
    QString emptyMessage() const;
    QString uzbekHtml(int card);
    QString bookmarkLabel(int card) const;
    // The documents as last laid out (null before the item was measured).
    QTextDocument *arabicDocument(int card) const;
    QTextDocument *uzbekDocument(int card) const;
    QTextDocument *prefaceDocument() const;
    // The note as laid out (null for a card without a note or not measured yet).
    QTextDocument *noteDocument(int card) const;
    QString noteLabel() const;
    // The bookmark button inside a card of this size, relative to the card.
    QRectF bookmarkButton(int card, QSizeF cardSize) const;
    // The note button ("Izoh"), left of the bookmark button.
    QRectF noteButton(int card, QSizeF cardSize) const;
    // The card's own box within its item (the item less the editor under it), and the editor's
    // place in the item; both relative to the item.
    QSizeF cardBoxSize(int card, QSizeF itemSize) const;
    QRectF editorRect(int card, QSizeF itemSize) const;

    int count() const override;
    double estimateHeight(int index, double width) const override;
    double measure(int index, double width) override;
    // A card is laid out in four pieces: its Arabic text built, then wrapped to the width, then
    // the same for its Uzbek text.
    bool prepareStep(int index, double width) override;
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) override;
    bool isTapTarget(int index, QPointF pos, QSizeF size) const override;
    // A card: its number and Uzbek text (interface script), its Arabic text, and whether it is
    // bookmarked.
    AccessibleItem accessibleItem(int index) override;
    void tapped(int index, QPointF pos, QSizeF size) override;

private:
    struct Text;
    struct Card;
    // What a card is laid out for: the texts' width, the two text sizes and the script.
    struct Settings {
        double width;
        double arabic;
        double uzbek;
        bool latin;
    };
    static Settings currentSettings(double width);
    // Does the next piece of bringing the card to s; false when it was already there.
    bool cardStep(int card, const Settings &s);
    struct Density {
        double value = 0;
        double samples = 0;
        void learn(double sample);
    };

    std::unique_ptr<Card> _preface;
    std::vector<std::unique_ptr<Card>> _cards;
    std::optional<QString> _highlight;
    std::function<bool(const HadithModel &)> _isBookmarked;
    std::function<void(int)> _onBookmarkTapped;
    std::function<QString(const HadithModel &)> _noteOf;
    std::function<void(int)> _onNoteTapped;
    int _editorCard = -1;
    double _editorHeight = 0;
    QPixmap _noteIcon;
    std::function<void(QPainter &, int, const QRectF &)> _decorate;
    // Learnt text height per character and squared font pixel, per unit of width.
    Density _arabicDensity;
    Density _uzbekDensity;
    // The two looks of the bookmark picture at the size last drawn.
    QPixmap _bookmarkIcon;
    QPixmap _bookmarkedIcon;
    int _iconSide = 0;
    double _iconRatio = 0;
};
