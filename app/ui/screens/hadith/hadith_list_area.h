#pragma once

#include <QAbstractScrollArea>

// The scrolling column of the hadith view (filled in below).
class HadithListArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HadithListArea(QWidget *parent = nullptr);
    ~HadithListArea() override;
};
