// The theme's text styles are fixed at their first use with the window's size, even when the
// application root asks for the theme before its window has a size.
#include "support/test_env.h"

#include "app.h"
#include "core/wait_for.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/constants/theme/themes.h"
#include "utils/scale/screen_util.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class TestThemeFirstUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stylesTakeTheWindowSizeOfTheirFirstUse();
    void clicksGoThroughTheCrossFade();
};

void TestThemeFirstUse::stylesTakeTheWindowSizeOfTheirFirstUse() {
    QVERIFY(!ScreenUtil::instance().hasWindowSize());
    // The root reads the theme while it is built, before its window has a size.
    MyApp app;
    const AppTheme &early = myTheme().theme();
    QCOMPARE(early.text.headlineLarge.size, 24.0);

    // The start window is 1280 wide: the first use after that sizes every style for it.
    app.resize(1280, 800);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QCOMPARE(ScreenUtil::instance().size(), QSizeF(1280, 800));
    const double scale = 1280.0 / 1440.0;
    QCOMPARE(sharedTextStyles().headlineLarge.size, 24 * scale);
    QCOMPARE(sharedTextStyles().displayLarge.size, 90 * scale);
    QCOMPARE(*sharedTextStyles().displayLarge.height, 800.0 / 900.0);
    QCOMPARE(themeData().text.titleMedium.size, 16 * scale);
    QCOMPARE(darkTheme().text.headlineSmall.size, 16 * scale);
    QCOMPARE(myTheme().theme().text.headlineLarge.size, 24 * scale);

    // Later sizes of the window leave them as they were first used.
    app.resize(2560, 1600);
    QTRY_COMPARE(ScreenUtil::instance().size(), QSizeF(2560, 1600));
    QCOMPARE(sharedTextStyles().headlineLarge.size, 24 * scale);
    QCOMPARE(themeData().text.titleMedium.size, 16 * scale);
    QCOMPARE(darkTheme().text.headlineSmall.size, 16 * scale);
}

// While the old look fades out over the new one, a click lands on what the new look shows there,
// not on the picture of the old one.
void TestThemeFirstUse::clicksGoThroughTheCrossFade() {
    MyApp app;
    app.resize(1280, 800);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    dusar::waitFor(myTheme().toggleTheme(myTheme().isDark() ? ThemeMode::light : ThemeMode::dark));
    QLabel *snapshot = nullptr;
    for (QLabel *label : app.findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->isVisible() && label->geometry() == app.rect())
            snapshot = label;
    QVERIFY2(snapshot, "no picture of the old look fades out");
    for (const QPoint point : {app.rect().center(), QPoint(10, 10), QPoint(1270, 790)})
        QVERIFY(app.childAt(point) != snapshot);
}

DUSAR_TEST_MAIN(TestThemeFirstUse, QApplication)
#include "test_theme_first_use.moc"
