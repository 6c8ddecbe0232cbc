#include "ui/screens/home/home_screen.h"

#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/menu_bar_widget.h"
#include "ui/screens/muqaddima/muqaddima_screen.h"
#include "ui/screens/roviy/roviy_screen.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/startup_probe.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _menuBar = new MenuBarWidget([this](int index) { changePage(index); }, this);
    row->addWidget(_menuBar);
    _right = new QVBoxLayout;
    _right->setSpacing(0);
    _appBar = new CustomAppBar(this);
    _right->addWidget(_appBar);
    row->addLayout(_right, 1);
    _page = makePage(0);
    _right->addWidget(_page, 1);
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
    StartupProbe::watch(this, StartupProbe::Stage::Home);
}

QWidget *HomeScreen::makePage(int index) {
    if (index == 0) {
        auto *library = new BooksScreen(this);
        library->setObjectName(QStringLiteral("page0"));
        return library;
    }
    if (index == 1) {
        auto *introduction = new MuqaddimaScreen(this);
        introduction->setObjectName(QStringLiteral("page1"));
        return introduction;
    }
    if (index == 2) {
        // Made anew each time: it reads the stored bookmarks when it is made.
        auto *bookmarks = new BookmarksScreen(this);
        bookmarks->setObjectName(QStringLiteral("page2"));
        return bookmarks;
    }
    if (index == 3) {
        auto *narrators = new RoviyScreen(this);
        narrators->setObjectName(QStringLiteral("page3"));
        return narrators;
    }
    // The library takes its place as it is built; until then the page shows nothing.
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(index));
    return page;
}

void HomeScreen::changePage(int index) {
    if (index < 0 || index > 3)
        return;
    // The current page keeps its state (selection, scroll position): a tap on its own entry
    // only redraws.
    if (index == _currentIndex && _page) {
        _page->update();
        update();
        return;
    }
    _currentIndex = index;
    QWidget *next = makePage(index);
    // The layout hands back the old page's item: it is ours to free.
    delete _right->replaceWidget(_page, next);
    _page->deleteLater();
    _page = next;
    _right->setStretchFactor(_page, 1);
    update();
}

void HomeScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().surface);
}
