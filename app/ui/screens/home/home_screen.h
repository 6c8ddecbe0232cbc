#pragma once

#include <QWidget>

class CustomAppBar;
class MenuBarWidget;
class QVBoxLayout;

// The home screen: the menu bar on the left; on the right the app bar above the current page.
// Only the current page exists; changing the page discards the previous one.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    int currentIndex() const { return _currentIndex; }
    QWidget *currentPage() const { return _page; }
    MenuBarWidget *menuBar() const { return _menuBar; }
    CustomAppBar *appBar() const { return _appBar; }

    void changePage(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makePage(int index);

    MenuBarWidget *_menuBar;
    CustomAppBar *_appBar;
    QVBoxLayout *_right;
    QWidget *_page = nullptr;
    int _currentIndex = 0;
};
