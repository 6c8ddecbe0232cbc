#include "app_root.h"

#include "app.h"
#include "blocs/book_muqaddima/book_muqaddima_bloc.h"
#include "blocs/books/books_bloc.h"
#include "blocs/chapters/chapters_bloc.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "blocs/hadiths/hadith_bloc.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "blocs/muqaddima/muqaddima_bloc.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "blocs/roviy/hadith_roviy_bloc.h"
#include "blocs/roviy/roviy_bloc.h"
#include "blocs/sub_books/sub_books_bloc.h"
#include "blocs/taqriz/taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "data/di/locator.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "db/hive/hive_service.h"
#include "engine/window_service.h"
#include "startup.h"
#include "utils/settings/slider_value.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>

void provideLongLivedBlocs(BlocRegistry &registry) {
    // t() follows the LanguageCubit of the current registry from its first text on.
    useLanguageCubitForInterfaceText();
    // In the root's order; each is made on its first lookup.
    registry.provide<DownloadBloc>([] { return new DownloadBloc; });
    registry.provide<DownloadedBooksBloc>([] {
        auto *bloc = new DownloadedBooksBloc;
        bloc->add(LoadDownloadedBooks{});
        return bloc;
    });
    registry.provide<BooksBloc>([] {
        // The catalogue client of the service locator (one of its own where start-up did not
        // fill the locator) and the catalogue cache opened at start-up.
        std::shared_ptr<MainRepository> repository =
            di().isRegistered<MainRepository>()
                ? di().get<MainRepository>()
                : std::make_shared<MainRepository>(Singleton::instance());
        auto *bloc = new BooksBloc(Startup::catalogueCache(), std::move(repository));
        bloc->add(GetMedia{});
        return bloc;
    });
    registry.provide<MuqaddimaBloc>([] { return new MuqaddimaBloc; });
    registry.provide<BookMuqaddimaBloc>([] { return new BookMuqaddimaBloc; });
    registry.provide<MuqaddimaTaqrizBloc>([] { return new MuqaddimaTaqrizBloc; });
    registry.provide<TaqrizBloc>([] { return new TaqrizBloc; });
    registry.provide<SubBooksBloc>([] { return new SubBooksBloc; });
    registry.provide<ChaptersBloc>([] { return new ChaptersBloc; });
    registry.provide<HadithBloc>([] { return new HadithBloc; });
    // The narrators: no screen reads them yet.
    registry.provide<RoviyBloc>([] { return new RoviyBloc; });
    registry.provide<HadithRoviyBloc>([&registry] {
        // The register's list of the first collection, whose index the global search prepares
        // as soon as the register has read it; the box itself until the register has.
        return new HadithRoviyBloc([&registry]() -> HadithRoviyBloc::FirstCollection {
            const auto *loaded =
                std::get_if<DownloadedBooksLoaded>(&registry.get<DownloadedBooksBloc>()->state());
            if (loaded)
                return {loaded->sarvona, true};
            return {HiveService().getHiveHadiths(HiveService::sarvonaBox), false};
        });
    });
    registry.provide<LanguageCubit>([] {
        auto *cubit = new LanguageCubit;
        cubit->loadTransliteration();
        return cubit;
    });
    // The reading text sizes: the built-in ones until the stored ones have been read.
    registry.provide<SliderValue>([] {
        auto *sizes = new SliderValue;
        sizes->init();
        return sizes;
    });
}

AppRoot::AppRoot(dusar::engine::WindowService *windowService, QWidget *parent)
    : QWidget(parent), _blocs(std::make_unique<BlocRegistry>()), _windowService(windowService) {
    provideLongLivedBlocs(*_blocs);
    _blocs->makeCurrent();
    qApp->installEventFilter(this);
    _app = new MyApp(this);
}

AppRoot::~AppRoot() {
    qApp->removeEventFilter(this);
    delete _app;
    _app = nullptr;
}

bool AppRoot::eventFilter(QObject *watched, QEvent *event) {
    // Key events reach the window object first and then the focused widget; listen on widgets
    // only so that each key press counts once.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool fullScreen = _windowService && _windowService->isFullScreen();
        if (key->key() == Qt::Key_F11) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && _windowService)
                _windowService->setFullScreen(!fullScreen);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppRoot::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_app)
        _app->setGeometry(rect());
}
