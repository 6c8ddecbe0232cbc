#include "ui/screens/home/custom_app_bar.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/bloc_registry.h"
#include "db/hive/hive_service.h"
#include "ui/screens/global_search/global_search_button.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/moon_to_sun_animation.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/logging.h"
#include "utils/scale/screen_util.h"
#include "utils/shared_pref.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <stdexcept>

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
    _accountPlace->setFixedSize(0, 0);
    _row->addWidget(_accountPlace);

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
    update();
    Q_EMIT tokenChanged();
}

QCoro::Task<> CustomAppBar::removeLoginData() {
    QPointer<CustomAppBar> self(this);
    co_await SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey));
    co_await SharedPref::remove(QStringLiteral("username"));
    co_await SharedPref::remove(QStringLiteral("bookmarkedHadiths"));
    co_await HiveService().deleteAllBoxes();
    if (!self)
        co_return;
    readToken();
    // The volumes of the three collections and the catalogue follow here once the download and
    // catalogue machines exist.
    update();
}

void CustomAppBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppTheme &theme = myTheme().theme();
    painter.fillRect(rect(), theme.scaffoldBackground);
    painter.fillRect(QRectF(0, 0, du::w(1), height()), theme.surface);
}
