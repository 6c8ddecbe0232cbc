// The start on the engine: the splash is painted before the stores open, in the stored theme and
// script from its very first frame, and the program goes on to the home screen with a volume
// downloaded and indexed.
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "support/volume_file.h"

#include "app.h"
#include "app_root.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "core/wait_for.h"
#include "db/db_helper_desktop.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/platform_folders.h"
#include "startup.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/splash/splash_screen.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// Runs check at the first paint of the first widget of type T (before the frame goes out).
template <typename T> class FirstPaintOf : public QObject {
public:
    // Installed on the application object, the filter sees events before the widgets receive them.
    // The checks capture locals of the test by reference, so a watch has to be declared after
    // those locals in order to be destroyed before them.
    explicit FirstPaintOf(std::function<void(T *)> check) : _check(std::move(check)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaintOf() override { qApp->removeEventFilter(this); }
    bool seen() const { return _seen; }

    // Returning false lets the event go on, so the widget still paints normally after the check.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!_seen && event->type() == QEvent::Paint)
            if (auto *widget = qobject_cast<T *>(watched)) {
                // Set before the check runs, so that a paint caused by the check itself cannot run
                // it a second time.
                _seen = true;
                _check(widget);
            }
        return false;
    }

private:
    std::function<void(T *)> _check;
    bool _seen = false;
};

// Lists the open boxes in the fixed order of the loop, not in the order they were opened. The
// result is an empty string when none is open.
QString boxNames() {
    QStringList open;
    for (const QString &name :
         {HiveService::tolmirBox, HiveService::sarvonaBox, HiveService::kamrabodBox})
        if (BoxStore::instance().isBoxOpen(name))
            open << name;
    return open.join(',');
}

} // namespace

class TestStartupSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedThemeAndScriptShowOnTheFirstSplashFrame_data();
    void storedThemeAndScriptShowOnTheFirstSplashFrame();
    void heldSplashWaitsForTheRelease();
    void splashIsPaintedBeforeTheBoxesOpenAndHomeFollows();
};

// Crosses two themes with two scripts. The expected surface depends only on the theme and the
// title only on the script, so a failing row shows which of the two settings was not applied in
// time.
void TestStartupSplash::storedThemeAndScriptShowOnTheFirstSplashFrame_data() {
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("surface");
    QTest::addColumn<QString>("title");
    QTest::newRow("light-latin") << 0 << "Transliteration.latin" << QColor(0xF4, 0xF4, 0xF4)
                                 << "Dusar kalvora";
    QTest::newRow("dark-latin") << 1 << "Transliteration.latin" << QColor(0x11, 0x11, 0x11)
                                << "Dusar kalvora";
    QTest::newRow("light-cyrillic")
        << 0 << "Transliteration.cyrillic" << QColor(0xF4, 0xF4, 0xF4) << "Дусар калвора";
    QTest::newRow("dark-cyrillic")
        << 1 << "Transliteration.cyrillic" << QColor(0x11, 0x11, 0x11) << "Дусар калвора";
}

void TestStartupSplash::storedThemeAndScriptShowOnTheFirstSplashFrame() {
    QFETCH(int, theme);
    QFETCH(QString, script);
    QFETCH(QColor, surface);
    QFETCH(QString, title);
    // What an earlier run left in the settings store; the process starts light.
    dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
    // Has to follow the toggle to light, which writes the theme key itself and would otherwise
    // overwrite the value of this row.
    dusar::waitFor(SharedPref::save("theme", theme));
    PreferencesStore::instance().setString("transliteration", script);
    QVERIFY(PreferencesStore::instance().flush());

    QWidget window;
    window.resize(1440, 900);
    QColor firstSurface;
    QString firstTitle;
    // Copies the values at the moment of the paint, since a theme applied a little later would
    // look right by the time the test could check it. If several labels have text, the last one
    // found wins.
    FirstPaintOf<SplashScreen> watch([&](SplashScreen *splash) {
        // What the splash's first frame is drawn from.
        firstSurface = myTheme().theme().surface;
        for (QLabel *label : splash->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                firstTitle = label->text();
    });
    auto *root = Startup::buildRoot(nullptr);
    root->setParent(&window);
    // No layout manages the root inside this bare window, so it is sized by hand to fill it.
    root->setGeometry(window.rect());
    window.show();
    // Runs the event loop until the first splash paint; the captured values mean nothing before
    // that.
    QTRY_VERIFY(watch.seen());

    QCOMPARE(firstTitle, title);
    QCOMPARE(firstSurface, surface);
    // Nothing has changed since: a corner of the window shows that surface.
    QCOMPARE(window.grab().toImage().pixelColor(5, 5), surface);
    // The row's tag goes into the name, so the four rows do not overwrite each other's picture.
    UiFixture::screenshot(&window, QStringLiteral("startup-splash-first-frame-%1")
                                       .arg(QString::fromLatin1(QTest::currentDataTag())));
    // Deleting a child removes it from its parent, so the window does not delete it again when it
    // goes out of scope.
    delete root;
}

void TestStartupSplash::heldSplashWaitsForTheRelease() {
    QWidget window;
    window.resize(1440, 900);
    // Taken before the root is built, so the splash is already held when it appears. The hold is
    // static state, not tied to one splash object.
    SplashScreen::hold();
    auto *root = static_cast<AppRoot *>(Startup::buildRoot(nullptr));
    root->setParent(&window);
    root->setGeometry(window.rect());
    window.show();
    auto *navigator = navigationService().navigationKey.data();
    QVERIFY(navigator);
    QCOMPARE(navigator->topName(), QString("/splash"));
    // Its 2 seconds pass: held, it stays.
    QTest::qWait(2500);
    QCOMPARE(navigator->topName(), QString("/splash"));
    // The splash's time has already run out, so the release moves on at once; the next check can
    // compare directly, without polling.
    SplashScreen::release();
    QCOMPARE(navigator->topName(), QString("/home"));
    QCOMPARE(navigator->depth(), 1);
    // A hold left behind would keep the next splash in this process from ever leaving.
    QVERIFY(!SplashScreen::held());
    delete root;
}

void TestStartupSplash::splashIsPaintedBeforeTheBoxesOpenAndHomeFollows() {
    // One collection downloaded, its box not filled yet: start-up fills it while the splash shows.
    const QString documents = dusar::engine::PlatformFolders::documents();
    // A small volume with one book, one chapter and three texts, numbered 100 to 102. Those three
    // rows are the 3 entries expected in the sarvonaBox after the start.
    test_volume::create(
        documents + "/236.db",
        "INSERT INTO kalvora_kitaab VALUES (1, 'ar', 'Kitob', 'Kitob', '', 1);"
        "INSERT INTO kalvora_baab VALUES (10, 1, 'ar', 'Bob', 'Bob', '', 1);"
        "INSERT INTO kalvora_hadith VALUES (100, 10, 1, '1', 'ar1', 'ar1', 'uz1');"
        "INSERT INTO kalvora_hadith VALUES (101, 10, 1, '2', 'ar2', 'ar2', 'uz2');"
        "INSERT INTO kalvora_hadith VALUES (102, 10, 1, '3', 'ar3', 'ar3', 'uz3');");
    // Both stores must still be closed here, or the later checks could not tell what this start
    // opened. The tests above only build the root and do not run the whole start.
    QVERIFY(!DbHelperDesktop::bookmarkDbOpen());
    QCOMPARE(boxNames(), QString());

    dusar::engine::Engine engine(dusar::engine::ProjectLayout{});
    auto *view = new dusar::engine::EngineView;
    engine.setView(view);
    view->resize(1440, 900);
    view->show();

    // These starting values are ones the checks reject: a non-empty text and an open database. If
    // the splash were never painted, they would fail instead of passing by accident.
    QString boxesAtSplash = QStringLiteral("(not painted)");
    bool bookmarksAtSplash = true;
    FirstPaintOf<SplashScreen> splashWatch([&](SplashScreen *) {
        boxesAtSplash = boxNames();
        bookmarksAtSplash = DbHelperDesktop::bookmarkDbOpen();
    });
    // Starts false for the same reason: only a painted home screen with the box open can turn it
    // true.
    bool boxesAtHome = false;
    FirstPaintOf<HomeScreen> homeWatch([&](HomeScreen *) {
        boxesAtHome = BoxStore::instance().isBoxOpen(HiveService::sarvonaBox);
    });

    // Returns once the start has finished. Events are handled meanwhile, which is how the splash
    // gets painted and the watch above fires.
    dusar::waitFor(Startup::run());
    // The splash's first frame came before any box or database was opened.
    QVERIFY(splashWatch.seen());
    QCOMPARE(boxesAtSplash, QString());
    QVERIFY(!bookmarksAtSplash);
    // Then every step ran, in order, while it showed.
    QCOMPARE(boxNames(), QString("tolmirBox,sarvonaBox,kamrabodBox"));
    // Shows that the box was filled from the volume and not merely opened.
    QCOMPARE(HiveService().getHiveHadiths(HiveService::sarvonaBox).size(), 3);
    QVERIFY(DbHelperDesktop::bookmarkDbOpen());
    QVERIFY(Startup::catalogueCache() != nullptr);
    // The start must not end with the splash still held, or the home page awaited below would
    // never come.
    QVERIFY(!SplashScreen::held());

    auto *navigator = navigationService().navigationKey.data();
    QVERIFY(navigator);
    QTRY_COMPARE_WITH_TIMEOUT(navigator->topName(), QString("/home"), 5000);
    // Awaited separately, because the navigator can name the home page before that page has
    // painted its first frame.
    QTRY_VERIFY_WITH_TIMEOUT(homeWatch.seen(), 5000);
    QVERIFY(boxesAtHome);
    QCOMPARE(navigator->depth(), 1);
    // Deleted while the engine it was attached to is still alive; the engine is a local and goes
    // at the end of the function.
    delete view;
}

DUSAR_TEST_MAIN(TestStartupSplash, QApplication)
#include "test_startup_splash.moc"
