/*
 * Starts the application piece by piece inside the test process and checks what each piece leaves
 * behind: the stored theme, the opened databases, the prepared window, the page on top of the
 * navigator, and the scaled sizes. The theme, the settings store, the localization and the screen
 * scale are reached through process-wide accessors, so what one test sets can still be there for
 * the next. Tests therefore set the value they depend on, or check a starting condition first.
 * Many results arrive through the event loop, which is why checks often poll with QTRY macros or
 * block in waitFor.
 */
#include "support/test_env.h"

#include "app.h"
#include "app_root.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "blocs/sub_books/sub_books_bloc.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "data/di/locator.h"
#include "data/repositories/main_repository.h"
#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"
#include "engine/window_service.h"
#include "startup.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

class TestAppStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartIsLightAndWritesTheTheme();
    void storedDarkThemeIsApplied();
    void toggleWritesEvenWithoutChange();
    void startUpRunsInOrderAndShowsTheSplashThenHome();
    void windowIsPreparedWithItsMinimumSize();
    void f11TogglesFullScreenOncePerPress();
    void designUnitsFollowTheWindow();
    void themeTextStylesKeepTheirFirstSize();
};

void TestAppStart::firstStartIsLightAndWritesTheTheme() {
    // The key has to be absent here, or the wait for it below would succeed at once and prove
    // nothing about MyApp writing it.
    QVERIFY(!PreferencesStore::instance().contains("theme"));
    QCOMPARE(myTheme().currentTheme(), ThemeMode::light);
    MyApp app;
    // Polls while running the event loop, because the write may land after the constructor has
    // returned.
    QTRY_VERIFY(PreferencesStore::instance().contains("theme"));
    QCOMPARE(dusar::waitFor(SharedPref::read("theme")), std::optional<QJsonValue>(0));
    QCOMPARE(myTheme().currentTheme(), ThemeMode::light);
    QCOMPARE(app.palette().color(QPalette::Window), QColor(Qt::white));
}

void TestAppStart::storedDarkThemeIsApplied() {
    // Saved before MyApp is built, so that the value is already in the store when the application
    // reads it.
    dusar::waitFor(SharedPref::save("theme", 1));
    MyApp app;
    QTRY_COMPARE(myTheme().currentTheme(), ThemeMode::dark);
    QCOMPARE(app.palette().color(QPalette::Window), QColor(0x24, 0x24, 0x24));
    QCOMPARE(myTheme().theme().surface, QColor(0x11, 0x11, 0x11));
    QCOMPARE(myTheme().theme().text.titleMedium.color, QColor(0xE0, 0xE0, 0xE0));
    // Any value but 0 counts as dark.
    dusar::waitFor(SharedPref::save("theme", 7));
    MyApp again;
    // The theme is already dark from the first app, so the mode alone would not show that the
    // second one read the store. The stored 7 coming back as 1 does.
    QTRY_COMPARE(dusar::waitFor(SharedPref::read("theme")), std::optional<QJsonValue>(1));
    QCOMPARE(myTheme().currentTheme(), ThemeMode::dark);
}

void TestAppStart::toggleWritesEvenWithoutChange() {
    QSignalSpy spy(&myTheme(), &CustomTheme::changed);
    // With the key gone, finding it afterwards can only come from the toggle below. That toggle is
    // given the mode already in force: the argument is the wanted mode, not a request to invert,
    // and it still writes and signals once.
    PreferencesStore::instance().remove("theme");
    dusar::waitFor(myTheme().toggleTheme(myTheme().currentTheme()));
    QVERIFY(PreferencesStore::instance().contains("theme"));
    QCOMPARE(spy.count(), 1);
    dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
    QCOMPARE(dusar::waitFor(SharedPref::read("theme")), std::optional<QJsonValue>(0));
}

void TestAppStart::startUpRunsInOrderAndShowsTheSplashThenHome() {
    QWidget window;
    dusar::engine::WindowService service(&window);
    QVERIFY(!DbHelperDesktop::bookmarkDbOpen());
    dusar::waitFor(Startup::prepareServices(&service));
    QVERIFY(DbHelperDesktop::bookmarkDbOpen());
    QVERIFY(Startup::catalogueCache() != nullptr);
    QVERIFY(
        QFile::exists(dusar::engine::PlatformFolders::applicationSupport() + "/app_database.db"));
    QVERIFY(di().isRegistered<MainRepository>());
    QVERIFY(AppLocalization::instance().initialized());
    QCOMPARE(AppLocalization::instance().locale().name(), QString("en_EN"));

    // The caller owns the returned root, hence the unique_ptr. It is built after prepareServices
    // has registered the repositories and opened the stores.
    std::unique_ptr<QWidget> root(Startup::buildRoot(&service));
    // No long-lived machine exists before a screen asks for it.
    auto &blocs = static_cast<AppRoot *>(root.get())->blocs();
    QVERIFY(!blocs.created<DownloadBloc>());
    QVERIFY(!blocs.created<DownloadedBooksBloc>());
    QVERIFY(!blocs.created<SubBooksBloc>());
    root->resize(1440, 900);
    auto *navigator = navigationService().navigationKey.data();
    QVERIFY(navigator);
    QCOMPARE(navigator->topName(), QString("/splash"));
    // The splash lasts two seconds, so four leave room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(navigator->topName(), QString("/home"), 4000);
    // The splash was replaced, not covered: going back does not return to it.
    QCOMPARE(navigator->depth(), 1);
    navigationService().goBack();
    QCOMPARE(navigator->topName(), QString("/home"));
}

void TestAppStart::windowIsPreparedWithItsMinimumSize() {
    QWidget window;
    // Starts below the 1000 by 700 minimum, so preparing the window has to enlarge it in both
    // directions.
    window.resize(800, 600);
    dusar::engine::WindowService service(&window);
    Startup::prepareWindow(&service);
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(window.minimumSize(), QSize(1000, 700));
    QVERIFY(window.width() >= 1000 && window.height() >= 700);
    // Qt clamps a resize to the minimum size: asking for 500 by 400 leaves at least 1000 by 700.
    window.resize(500, 400);
    QVERIFY(window.width() >= 1000 && window.height() >= 700);
}

void TestAppStart::f11TogglesFullScreenOncePerPress() {
    QWidget window;
    dusar::engine::WindowService service(&window);
    AppRoot root(&service);
    // The root is a local declared after the window, so it is destroyed first and leaves the
    // window's child list. In the opposite order the window would delete an object on the stack.
    // Parenting before show() also makes the root appear with the window.
    root.setParent(&window);
    window.show();
    QSignalSpy spy(&service, &dusar::engine::WindowService::fullScreenChanged);

    // A release without a press must not toggle; only then does the single signal from the full
    // click below belong to its press.
    QTest::keyRelease(&root, Qt::Key_F11);
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(&root, Qt::Key_F11);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);
    // A held key repeats presses; only the first counts.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&root, &repeat);
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(&root, Qt::Key_F11);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
    // Other keys pass through untouched.
    QTest::keyClick(&root, Qt::Key_F10);
    QCOMPARE(spy.count(), 2);
}

// Sizes are given for a 1440 by 900 design. Doubling the width to 2880 doubles w and sp (16
// becomes 32) but leaves h and r alone; doubling the height to 1800 doubles h and leaves w and sp
// alone.
void TestAppStart::designUnitsFollowTheWindow() {
    auto &util = ScreenUtil::instance();
    util.setSize(QSizeF(1440, 900));
    QCOMPARE(du::w(100), 100.0);
    QCOMPARE(du::r(10), 10.0);
    util.setSize(QSizeF(2880, 900));
    QCOMPARE(du::w(100), 200.0);
    QCOMPARE(du::sp(16), 32.0);
    QCOMPARE(du::h(100), 100.0);
    QCOMPARE(du::r(10), 10.0);
    util.setSize(QSizeF(1440, 1800));
    QCOMPARE(du::h(100), 200.0);
    QCOMPARE(du::sp(16), 16.0);
    QCOMPARE(du::w(100), 100.0);
    // Puts the shared scale back to the design size for whatever runs next.
    util.setSize(QSizeF(1440, 900));
}

void TestAppStart::themeTextStylesKeepTheirFirstSize() {
    auto &util = ScreenUtil::instance();
    util.setSize(QSizeF(1440, 900));
    // Compared with itself later rather than with a fixed number, since an earlier test may
    // already have fixed the styles at another window size.
    const double first = sharedTextStyles().headlineLarge.size;
    util.setSize(QSizeF(2880, 1800));
    QCOMPARE(sharedTextStyles().headlineLarge.size, first);
    QCOMPARE(darkTheme().text.headlineLarge.size, first);
    QCOMPARE(darkTheme().text.displayLarge.color, QColor(0xFF, 0x98, 0x25));
    util.setSize(QSizeF(1440, 900));
}

DUSAR_TEST_MAIN(TestAppStart, QApplication)
#include "test_app_start.moc"
