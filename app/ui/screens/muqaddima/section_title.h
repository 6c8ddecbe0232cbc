#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>

class QTextDocument;

// One entry of an introduction's or the reviews' title list: plain text, or book HTML keeping its
// markup, wrapped to the width, at most maxLines lines (0: no limit) with an ellipsis where it is
// cut. A tap emits tapped().
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(QWidget *parent = nullptr);
    ~SectionTitle() override;

    // The title as plain text (the HTML's text for an HTML title).
    QString text() const { return _text; }
    // The HTML a title set with setHtml() renders; empty for a plain one.
    QString html() const { return _html; }
    // The laid-out HTML title at the current width, after the cut; null for a plain title.
    QTextDocument *document() const;
    QFont textFont() const { return _font; }
    QColor color() const { return _color; }
    int maxLines() const { return _maxLines; }
    bool isSelected() const { return _selected; }

    void setText(const QString &text);
    // Renders html (book content: only what the program ships is loaded), in the look's font and
    // colour where the markup does not say otherwise.
    void setHtml(const QString &html);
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
    // Lays the HTML title out at width, cut to maxLines lines; returns the document.
    QTextDocument *laidOut(int width) const;

    QString _text;
    QString _html;
    // The HTML title as last laid out, and the width it was laid out for.
    mutable std::unique_ptr<QTextDocument> _document;
    mutable int _documentWidth = -1;
    QFont _font;
    QColor _color;
    int _maxLines = 0;
    bool _selected = false;
};
