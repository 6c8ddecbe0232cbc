#pragma once

#include "db/hive/hive_hadith.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QWidget>

#include <array>
#include <memory>
#include <unordered_map>

class GlobalSearch;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // LazyItemDelegate
    int count() const override;
    double estimateHeight(int index, double width) const override;
    double measure(int index, double width) override;
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) override;
    AccessibleItem accessibleItem(int index) override;
    double focusRadius(int index) const override;

    QTextDocument *document(int index, int width);
    // The card's Arabic text; null when the query has no Arabic letters.
    QTextDocument *arabicDocument(int index, int width);
    void forgetDocuments();
    void queryChanged(const QString &query);
    void resultsChanged();
    void restyle();
    void retranslate();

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
    std::array<QPushButton *, 4> _chips{};
    LazyItemList *_results;
    std::unordered_map<int, std::unique_ptr<QTextDocument>> _documents;
    std::unordered_map<int, std::unique_ptr<QTextDocument>> _arabicDocuments;
    int _documentWidth = -1;
};
