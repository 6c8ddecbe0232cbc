// The theme's text styles are fixed at their first use with the window's size, even when the
// application root asks for the theme before its window has a size.
#include "support/test_env.h"

#include "app.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/constants/theme/themes.h"
#include "utils/scale/screen_util.h"

#include <QApplication>
#include <QTest>

class TestThemeFirstUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stylesTakeTheWindowSizeOfTheirFirstUse();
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

DUSAR_TEST_MAIN(TestThemeFirstUse, QApplication)
#include "test_theme_first_use.moc"
