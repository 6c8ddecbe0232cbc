#pragma once

#include <QWidget>

#include <functional>

class MenuEntry;

// The page entries of the menu bar. Tapping entry i asks the home screen for page i and
// then highlights entry i.
class MenuButtons : public QWidget {
    Q_OBJECT
public:
    explicit MenuButtons(std::function<void(int)> changePage, QWidget *parent = nullptr);

    int highlighted() const { return _index; }
    MenuEntry *entry(int index) const { return _entries.value(index); }
    void tap(int index);

private:
    std::function<void(int)> _changePage;
    QList<MenuEntry *> _entries;
    int _index = 0;
};

// One entry of the menu: an icon, a gap and a label, on the accent orange when highlighted.
class MenuEntry : public QWidget {
    Q_OBJECT
public:
    MenuEntry(QString icon, QString label, double gap, QWidget *parent = nullptr);

    void setHighlighted(bool highlighted);
    bool highlighted() const { return _highlighted; }
    // Colours at rest: foreground, and background (transparent when not highlighted).
    QColor foreground() const;
    QColor background() const;
    QString shownLabel() const;
    void setColours(std::optional<QColor> foreground, std::optional<QColor> background);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QString _icon;
    QString _label;
    double _gap;
    bool _highlighted = false;
    std::optional<QColor> _foreground;
    std::optional<QColor> _background;
};
