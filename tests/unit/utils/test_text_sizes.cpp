#include "support/test_env.h"

#include "core/wait_for.h"

#include "utils/settings/preferences_store.h"
#include "utils/settings/slider_value.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

// The two reading text sizes as they come back from the settings: whatever a file holds, the
// screens only ever see 3..5.
class TestTextSizes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedSizesAreBroughtIntoRange_data();
    void storedSizesAreBroughtIntoRange();
    void sliderStepsStayInRange_data();
    void sliderStepsStayInRange();
};

void TestTextSizes::storedSizesAreBroughtIntoRange_data() {
    QTest::addColumn<std::optional<double>>("stored");
    QTest::addColumn<double>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("absent") << std::optional<double>() << 3.0;
    QTest::newRow("inside") << std::optional<double>(4.2) << 4.2;
    QTest::newRow("lowest") << std::optional<double>(3.0) << 3.0;
    QTest::newRow("highest") << std::optional<double>(5.0) << 5.0;
    QTest::newRow("fifty") << std::optional<double>(50.0) << 5.0;
    QTest::newRow("zero") << std::optional<double>(0.0) << 3.0;
    QTest::newRow("negative") << std::optional<double>(-7.5) << 3.0;
    QTest::newRow("not a number") << std::optional<double>(nan) << 3.0;
    QTest::newRow("infinite") << std::optional<double>(inf) << 3.0;
}

void TestTextSizes::storedSizesAreBroughtIntoRange() {
    QFETCH(std::optional<double>, stored);
    QFETCH(double, expected);
    PreferencesStore &store = PreferencesStore::instance();
    for (const char *key : {SliderValue::kArabicKey, SliderValue::kUzbekKey}) {
        if (stored)
            store.setDouble(QString::fromLatin1(key), *stored);
        else
            store.remove(QString::fromLatin1(key));
    }
    SliderValue sizes;
    QSignalSpy changed(&sizes, &SliderValue::changed);
    dusar::waitFor(sizes.init());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sizes.value(), expected);
    QCOMPARE(sizes.uzValue(), expected);
    // 7 x size pixels: never above 35 or below 21.
    QVERIFY(SliderValue::bodyPixels(sizes.value()) <= 35);
    QVERIFY(SliderValue::bodyPixels(sizes.uzValue()) >= 21);
}

void TestTextSizes::sliderStepsStayInRange_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 3.6 << 3.6;
    QTest::newRow("above") << 9.0 << 5.0;
    QTest::newRow("below") << 1.0 << 3.0;
}

void TestTextSizes::sliderStepsStayInRange() {
    QFETCH(double, step);
    QFETCH(double, expected);
    SliderValue sizes;
    sizes.increment(step);
    sizes.uzIncrement(step);
    QCOMPARE(sizes.value(), expected);
    QCOMPARE(sizes.uzValue(), expected);
    PreferencesStore &store = PreferencesStore::instance();
    QCOMPARE(store.getDouble(QString::fromLatin1(SliderValue::kArabicKey)), expected);
    QCOMPARE(store.getDouble(QString::fromLatin1(SliderValue::kUzbekKey)), expected);
}

DUSAR_TEST_MAIN(TestTextSizes, QCoreApplication)
#include "test_text_sizes.moc"
