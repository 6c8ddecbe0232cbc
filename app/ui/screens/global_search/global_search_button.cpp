/*
 * A tool button that follows the state of the downloaded-books bloc and opens the search page on
 * the lists of its last loaded state. stateChanged copies the lists and shows the button; in other
 * states the earlier copy stays in use, so a search can be opened during a reload.
 */
#include "ui/screens/global_search/global_search_button.h"

#include "ui/widgets/accessibility.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>

GlobalSearchButton::GlobalSearchButton(DownloadedBooksBloc *register_, QWidget *parent)
    : QToolButton(parent), _register(register_) {
    setObjectName(QStringLiteral("globalSearchButton"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    a11y::setName(this, QStringLiteral("Qidirish"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _icon = new SvgIcon(QStringLiteral("assets/svg/search.svg"), this);
    // The icon covers the button, so it lets the mouse through to it.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_icon);
    connect(this, &QToolButton::clicked, this, &GlobalSearchButton::openSearch);
    connect(_register, &BlocBase::stateChanged, this, &GlobalSearchButton::stateChanged);
    connect(&myTheme(), &CustomTheme::changed, this, &GlobalSearchButton::restyle);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &GlobalSearchButton::restyle);
    // Called once by hand, because a register that had already loaded may send no further signal.
    stateChanged();
    restyle();
}

void GlobalSearchButton::stateChanged() {
    const auto *loaded = std::get_if<DownloadedBooksLoaded>(&_register->state());
    if (!loaded) {
        // Loading or failed: keep what is shown.
        setVisible(_loaded);
        return;
    }
    _loaded = true;
    // The order matters: openSearch passes the lists by index to the page's sarvona, tolmir and
    // kamrabod parameters.
    _lists = {loaded->sarvona, loaded->tolmir, loaded->kamrabod};
    setVisible(true);
}

void GlobalSearchButton::restyle() {
    _icon->setTint(myTheme().isDark() ? QColor(Qt::white) : QColor(0x77, 0x77, 0x77));
    setFixedSize(du::wi(24), du::wi(24));
}

void GlobalSearchButton::openSearch() {
    // openSearch is public and can be called while the button is still hidden, before there are
    // lists.
    if (!_loaded)
        return;
    if (Navigator *navigator = navigationService().navigationKey)
        navigator->push(new GlobalSearchPage(_lists[0], _lists[1], _lists[2]));
}
