#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QScrollBar;
class QTextBrowser;
class RoundedBox;
class QVBoxLayout;
class SectionTitle;

// The two panes of an introduction page, side by side in the proportion 3 : 8, each a rounded
// box on the theme's surface colour with its own scroll bar: the title list on the left, the
// selected entry's text (HTML) on the right. The list keeps its scroll position when its
// entries are set again; the text pane starts at its top whenever its text is set.
class MuqaddimaPanes : public QWidget {
    Q_OBJECT
public:
    // How the entries of the list are drawn.
    struct TitleLook {
        QFont selectedFont;
        QColor selectedColor;
        QFont font;
        QColor color;
        int maxLines = 0;  // 0: as many as the title needs
        bool html = false; // the titles are book HTML, drawn with their markup
    };

    explicit MuqaddimaPanes(QWidget *parent = nullptr);

    // Shows titles (already in the interface script; HTML when look.html is set), entry selected
    // drawn as selected.
    void setTitles(const QStringList &titles, int selected, const TitleLook &look);
    // Shows html in the text pane with styleSheet as its style rules, from the top.
    void setText(const QString &html, const QString &styleSheet, const QFont &baseFont,
                 const QColor &baseColor);
    // Re-applies the surface colour and design sizes.
    void applyTheme();

    int titleCount() const { return int(_titles.size()); }
    SectionTitle *title(int index) const { return _titles.value(index); }
    QScrollArea *list() const { return _list; }
    QTextBrowser *textPane() const { return _text; }

Q_SIGNALS:
    void titleTapped(int index);

private:
    RoundedBox *_listBox;
    RoundedBox *_textBox;
    QScrollArea *_list;
    QWidget *_listContent;
    QVBoxLayout *_listColumn;
    QTextBrowser *_text;
    QList<SectionTitle *> _titles;
};
