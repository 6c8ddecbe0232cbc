#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// One entry of an introduction's or the reviews' title list: plain text wrapped to the width,
// at most maxLines lines (0: no limit) with an ellipsis where it is cut. A tap emits tapped().
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(QWidget *parent = nullptr);

    QString text() const { return _text; }
    QFont textFont() const { return _font; }
    QColor color() const { return _color; }
    int maxLines() const { return _maxLines; }
    bool isSelected() const { return _selected; }

    void setText(const QString &text);
    void setLook(const QFont &font, const QColor &color, bool selected);
    void setMaxLines(int lines);

    // The lines as drawn at the current width, after the cut.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList layoutLines(int width) const;

    QString _text;
    QFont _font;
    QColor _color;
    int _maxLines = 0;
    bool _selected = false;
};
