#pragma once

#include "data/models/kitaab_model.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class KitaabRows;

// The kitaabs of the books-and-chapters screen, one rounded row each, the row at the selected
// position filled orange. A tap reports the row's position and kitaab. Rows are laid out
// lazily: a keystroke that filters the list lays out only the rows on screen.
class KitaabList : public LazyItemList {
    Q_OBJECT
public:
    struct Row {
        KitaabModel kitaab;
        QString html;
    };
    using OnTap = std::function<void(int position, const KitaabModel &kitaab)>;

    explicit KitaabList(OnTap onTap, QWidget *parent = nullptr);
    ~KitaabList() override;

    void setRows(QList<Row> rows, int selectedPosition);

    const QList<Row> &rows() const { return _rows; }
    int selectedPosition() const { return _selected; }
    bool isSelected(int position) const { return position == _selected; }
    // The row in viewport coordinates.
    QRect rowRect(int position);
    void tap(int position);

    // A row's text: the kitaab's title, then its number of baabs.
    static QString rowHtml(const KitaabModel &kitaab, int baabCount);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    friend class KitaabRows;
    void applyDesignSize();

    OnTap _onTap;
    QList<Row> _rows;
    int _selected = 0;
    std::unique_ptr<KitaabRows> _delegate;
};
