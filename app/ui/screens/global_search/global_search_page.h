#pragma once

#include "blocs/search/global_search.h"
#include "db/hive/hive_hadith.h"
#include "ui/widgets/lazy_item_list.h"

#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QTextDocument;
class QToolButton;
class QVBoxLayout;
class RoundedBox;
class SvgIcon;

// The full-screen search page over the three indexed collections: the query field with the
// back and clear buttons on top; below, the download hint when nothing is indexed, otherwise
// "Qidiruv natijasi", the filter chips with their counts and the result cards. Every change of
// the query updates the results at once.
class GlobalSearchPage : public QWidget, private LazyItemDelegate {
    Q_OBJECT
public:
    // "Barchasi" and one chip per collection.
    static constexpr int kChips = 1 + GlobalSearch::kCollections;

    // The query field's fill follows the theme of the moment the page is made.
    GlobalSearchPage(QList<HiveHadith> sarvona, QList<HiveHadith> tolmir,
                     QList<HiveHadith> kamrabod, QWidget *parent = nullptr);
    ~GlobalSearchPage() override;

    GlobalSearch *search() const { return _search; }
    QLineEdit *queryField() const { return _query; }
    QToolButton *backButton() const { return _back; }
    QToolButton *clearButton() const { return _clear; }
    // The chips in order: "Barchasi", then the collections; hidden for an empty collection.
    QPushButton *chip(int index) const { return _chips[size_t(index)]; }
    LazyItemList *resultList() const { return _results; }
    QLabel *downloadHint() const { return _hint; }
    // The Uzbek HTML that result card index renders.
    QString cardHtml(int index) const;
    // The Arabic HTML that result card index renders above the Uzbek text, the query's Arabic
    // words marked; empty (no Arabic text shown) when the query has no Arabic letters.
    QString cardArabicHtml(int index) const;
    // The badge letter and colour of result card index.
    static QChar badgeLetter(std::int64_t bookId);
    static QColor badgeColour(std::int64_t bookId);

    // Where a result card's parts lie at the current design size: measuring a card, guessing its
    // height and painting it all read this one; so do the other pages that show hadiths as
    // search results (the narrators page).
    struct CardGeometry {
        double padding = 0;
        double gapBelow = 0;
        double badge = 0;
        double rowGap = 0;
        double textTop = 0;
        // The Arabic text (shown for a query in Arabic letters): its size and the gap below it.
        double arabicSize = 0;
        double arabicGap = 0;

        static CardGeometry current();
        // The width a card this wide lays its texts out to.
        double textWidth(double width) const { return std::max(10.0, width - 2 * padding); }
        // From the card's top to its first text (below the badge row).
        double textsTop() const { return padding + badge + textTop; }
        // The card's height without its texts.
        double frame() const { return textsTop() + padding; }
        // The height of a card with this Arabic block (its text and the gap below; 0 when not
        // shown) and Uzbek text.
        double height(double arabicBlock, double uzbek) const {
            return textsTop() + arabicBlock + uzbek + padding;
        }
        QRectF badgeRect(const QRectF &card) const;
    };
    // Paints a result card's frame: its rounded box, the collection's badge and the hadith's
    // number. Returns where the card's texts begin.
    static double paintCardFrame(QPainter &painter, const QRectF &card, const HiveHadith &hadith);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The Uzbek text of result card index in the interface script, within the bounds of what is
    // laid out.
    QString uzbekShown(int index) const;

    // LazyItemDelegate
    int count() const override;
    double estimateHeight(int index, double width) const override;
    void estimateHeights(int first, double width, std::span<double> heights) const override;
    double measure(int index, double width) override;
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) override;
    AccessibleItem accessibleItem(int index) override;
    double focusRadius(int index) const override;

    // A card's texts laid out: kept for the record, the query's marks and the width they were made
    // for, so that a card shown again (a query typed again, deleted back to, a filter chosen
    // again) is not laid out anew. Whatever else changes how a card looks (script, theme, design
    // size) forgets them all.
    struct CardKey {
        GlobalSearch::Origin origin;
        int width = 0;
        QString uzbekHighlight;
        QString arabicNeedle;
        bool operator==(const CardKey &) const = default;
    };
    struct CardKeyHash {
        std::size_t operator()(const CardKey &key) const;
    };
    struct CardTexts {
        CardKey key;
        std::unique_ptr<QTextDocument> uzbek;
        // Null when the query has no Arabic letters.
        std::unique_ptr<QTextDocument> arabic;
    };
    // Metrics of the card fonts and the card's fixed parts, for guessing heights without laying
    // anything out; made when the look changes, as a guess is asked for every result on every
    // keystroke.
    struct Estimates {
        double uzbekCharWidth = 1;
        double uzbekLine = 1;
        double arabicCharWidth = 1;
        double arabicLine = 1;
        CardGeometry card;
    };

    // The card's Arabic text with the marks in the given markup: the card HTML's (above) for
    // what the card tells, the lighter one of the same look for laying it out.
    QString cardArabicHtml(int index, QStringView open, QStringView close) const;
    CardKey cardKey(int index, int width) const;
    // The laid-out texts of result card index at this width (made now when not kept). A painted
    // card is kept among the shown ones, which the laying out of cards ahead of need (hundreds
    // of them) does not push out: they are what a query deleted back to shows again.
    CardTexts &cardTexts(int index, int width, bool painting = false);
    void trimCards();
    void forgetDocuments();
    // The parts of the page, made once by the constructor.
    QWidget *makeBar();
    QWidget *makeBody();
    QScrollArea *makeChipStrip();
    void connectControls();
    // What the page shows first: the hint or the results, the chips of the collections held.
    void showInitialState();
    // Draws a sample card off screen, so that the first keystroke finds the card fonts ready.
    void warmUpCards();
    void queryChanged(const QString &query);
    void resultsChanged();
    void restyle();
    // The chips' look: the chosen one filled.
    void styleChips();
    void retranslate();
    void updateChipLabels();

    GlobalSearch *_search;
    QToolButton *_back;
    QLineEdit *_query;
    QToolButton *_clear;
    QWidget *_clearGap;
    QLabel *_hint;
    RoundedBox *_box;
    QVBoxLayout *_bodyLayout;
    QVBoxLayout *_boxLayout;
    QHBoxLayout *_barLayout;
    QLabel *_title;
    QWidget *_chipRow;
    QHBoxLayout *_chipLayout;
    std::array<QPushButton *, kChips> _chips{};
    LazyItemList *_results;
    // Most recently used first: the cards painted, and the cards only measured.
    std::list<CardTexts> _shownCards;
    std::list<CardTexts> _cards;
    struct CardPlace {
        std::list<CardTexts>::iterator it;
        bool shown = false;
    };
    std::unordered_map<CardKey, CardPlace, CardKeyHash> _cardIndex;
    // The guess for a card whose texts are that long (0 when the Arabic text is not shown).
    double estimateFor(int uzbekLength, int arabicLength, double width) const;
    // The same, the lines a unit of each text takes at the card's width worked out beforehand.
    double estimateFor(int uzbekLength, int arabicLength, double uzbekLinesPerUnit,
                       double arabicLinesPerUnit) const;

    Estimates _estimates;
    // Whether the cards of the current results show their Arabic text.
    bool _showArabic = false;
    // Each record's guessed height, per collection, for the width and look they were made for.
    mutable std::array<std::vector<double>, GlobalSearch::kCollections> _guesses;
    mutable double _guessWidth = -1;
    mutable bool _guessesWithArabic = false;
    QFontMetricsF _chipMetrics{QFont()};
    double _chipMetricsSize = -1;
};
