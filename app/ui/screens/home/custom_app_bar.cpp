#include "ui/screens/home/custom_app_bar.h"

#include "blocs/books/sign_out_cleanup.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/bloc_registry.h"
#include "core/logging.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/hadith_note_store.h"
#include "db/hive/hive_service.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/account_button/login_button.h"
#include "ui/screens/auth/catalogue_refresh.h"
#include "ui/screens/global_search/global_search_button.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/moon_to_sun_animation.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/shared_pref.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <stdexcept>

namespace {
QCoro::Task<> signedOutAlready() {
    co_return;
}
} // namespace

CustomAppBar::CustomAppBar(QWidget *parent) : QWidget(parent) {
    _row = new QHBoxLayout(this);
    _row->setSpacing(0);
    _row->addStretch(1);
    // The search button needs the downloaded-books register; without one (a bar made alone) the
    // place stays empty.
    DownloadedBooksBloc *downloaded = nullptr;
    try {
        if (BlocRegistry *registry = BlocRegistry::current())
            downloaded = registry->get<DownloadedBooksBloc>();
    } catch (const std::logic_error &) {
    }
    if (downloaded) {
        _searchPlace = new GlobalSearchButton(downloaded, this);
        // Read once when the bar is made; the register reads again by itself whenever a volume
        // is added to or removed from the index.
        downloaded->add(LoadDownloadedBooks{});
    } else {
        _searchPlace = new QWidget(this);
        _searchPlace->setFixedSize(0, 0);
    }
    _row->addWidget(_searchPlace);
    _row->addSpacing(0); // 30 w
    _themeSwitch = new MoonToSunAnimation(this);
    _row->addWidget(_themeSwitch);
    _row->addSpacing(0); // 40 w
    _languageSwitch = new LanguageSwitch(this);
    _row->addWidget(_languageSwitch);
    _row->addSpacing(0); // 32 w
    _accountPlace = new QWidget(this);
    auto *account = new QHBoxLayout(_accountPlace);
    account->setContentsMargins(0, 0, 0, 0);
    _row->addWidget(_accountPlace);
    showAccountButton();

    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &CustomAppBar::relayout);
    connect(&myTheme(), &CustomTheme::changed, this, &CustomAppBar::relayout);
    relayout();
    readToken();
}

void CustomAppBar::relayout() {
    _row->setContentsMargins(du::wi(24), du::hi(16), du::wi(24), du::hi(16));
    _row->itemAt(2)->spacerItem()->changeSize(du::wi(30), 0);
    _row->itemAt(4)->spacerItem()->changeSize(du::wi(40), 0);
    _row->itemAt(6)->spacerItem()->changeSize(du::wi(32), 0);
    _row->invalidate();
    update();
}

QCoro::Task<> CustomAppBar::readToken() {
    QPointer<CustomAppBar> self(this);
    QString token;
    try {
        token = co_await SharedPref::readText(QString::fromLatin1(SharedPref::kTokenKey));
    } catch (const std::exception &error) {
        qCWarning(dusarLog).noquote() << "the sign-in token could not be read:" << error.what();
    }
    if (!self)
        co_return;
    _token = token;
    showAccountButton();
    update();
    Q_EMIT tokenChanged();
}

void CustomAppBar::showAccountButton() {
    const bool signedIn = !_token.isEmpty();
    QWidget *current = accountButton();
    if (current && (qobject_cast<LoggedInButton *>(current) != nullptr) == signedIn)
        return;
    QLayout *layout = _accountPlace->layout();
    if (current) {
        layout->removeWidget(current);
        current->hide();
        // It may be running the sign-out that led here.
        current->deleteLater();
    }
    QWidget *button = nullptr;
    if (signedIn) {
        QPointer<CustomAppBar> self(this);
        // A plain function that hands back the bar's task: a capturing lambda that is itself
        // a coroutine would keep its captures in the lambda, not in the coroutine's frame.
        button = new LoggedInButton(
            [self]() { return self ? self->removeLoginData() : signedOutAlready(); },
            _accountPlace);
    } else {
        button = new LoginButton(_accountPlace);
    }
    layout->addWidget(button);
    button->show();
}

QWidget *CustomAppBar::accountButton() const {
    QLayout *layout = _accountPlace->layout();
    return layout && layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
}

QCoro::Task<> CustomAppBar::removeLoginData() {
    QPointer<CustomAppBar> self(this);
    co_await SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey));
    co_await SharedPref::remove(QStringLiteral("username"));
    co_await SharedPref::remove(QString::fromLatin1(BookmarkStore::kKey));
    // The notes go with the bookmarks.
    HadithNoteStore(HadithNoteStore::programPath()).removeAll();
    co_await HiveService().deleteAllBoxes();
    // The boxes open again, empty, so that a download after the next sign-in is indexed.
    co_await HiveService().reopenBoxes();
    if (!self)
        co_return;
    readToken();
    deleteCollectionsAndRefreshCatalogue(BlocRegistry::current());
    update();
}

void CustomAppBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppTheme &theme = myTheme().theme();
    painter.fillRect(rect(), theme.scaffoldBackground);
    painter.fillRect(QRectF(0, 0, du::w(1), height()), theme.surface);
}
