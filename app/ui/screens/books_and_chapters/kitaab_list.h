#pragma once

#include "data/models/kitaab_model.h"

#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KitaabCanvas;

// The kitaabs of the books-and-chapters screen, one rounded row each, the row at the selected
// position filled orange. A tap reports the row's position and kitaab.
class KitaabList : public QScrollArea {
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
    QRect rowRect(int position) const;
    void tap(int position);

    // A row's text: the kitaab's title, then its number of baabs.
    static QString rowHtml(const KitaabModel &kitaab, int baabCount);

private:
    friend class KitaabCanvas;
    OnTap _onTap;
    QList<Row> _rows;
    int _selected = 0;
    KitaabCanvas *_canvas = nullptr;
};
