#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QPropertyAnimation;
class SvgIcon;
class DropArrow;

// The app bar's script switch: globe, the current script's name and a menu of the two scripts.
// Its labels are shown as written, never converted.
class LanguageSwitch : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSwitch(QWidget *parent = nullptr);

    QMenu *menu() const { return _menu; }
    QString currentLabel() const;
    // The arrow's turn: 0 at rest, 0.5 while the menu is open.
    double arrowTurns() const;

    // The menu entries' actions, as a tap on them does.
    void chooseLatin();
    void chooseCyrillic();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void openMenu();

    SvgIcon *_globe;
    QLabel *_label;
    DropArrow *_arrow;
    QMenu *_menu;
    QLabel *_latinEntry;
    QLabel *_cyrillicEntry;
    QPropertyAnimation *_turn;
};
