#pragma once

#include <QWidget>

#include <functional>

class AboutAppButton;
class MenuButtons;
class QLabel;
class QVBoxLayout;
class SvgIcon;

// The menu bar on the left of the home screen: logo and title, the page entries, the About
// entry and the place of the update notice.
class MenuBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarWidget(std::function<void(int)> changePage, QWidget *parent = nullptr);

    MenuButtons *buttons() const { return _buttons; }
    AboutAppButton *aboutButton() const { return _about; }
    // The update notice goes below the About entry.
    void setUpdateNotice(QWidget *notice);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QVBoxLayout *_column;
    SvgIcon *_logo;
    QLabel *_title;
    MenuButtons *_buttons;
    AboutAppButton *_about;
    QWidget *_titleGap;
};
