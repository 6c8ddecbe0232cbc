#include "support/test_env.h"

#include "core/wait_for.h"

#include "utils/settings/preferences_store.h"
#include "utils/settings/slider_value.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {
// The Uzbek size the settings file itself holds (read from a copy, so that no pending change of
// this process's settings shows through); none when the file does not hold one.
std::optional<double> uzbekOnDisk() {
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.ini");
    if (!QFile::copy(PreferencesStore::instance().filePath(), copy))
        return std::nullopt;
    const QString text = QSettings(copy, QSettings::IniFormat)
                             .value(QString::fromLatin1(SliderValue::kUzbekKey))
                             .toString();
    if (!text.startsWith("d:"))
        return std::nullopt;
    return text.mid(2).toDouble();
}

// The settings file's inode: a new one each time the file is replaced by a rename.
ino_t fileIdentity() {
    struct stat info {};
    if (::stat(QFile::encodeName(PreferencesStore::instance().filePath()).constData(), &info) != 0)
        return 0;
    return info.st_ino;
}

// Files beside the settings file other than it and the bookmark list's (a temporary file left
// behind by a write).
QStringList strayFiles() {
    QDir dir(QFileInfo(PreferencesStore::instance().filePath()).absolutePath());
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QString::fromLatin1(PreferencesStore::kFileName));
    names.removeAll(QString::fromLatin1(PreferencesStore::kBookmarksFileName));
    return names;
}
} // namespace

// The two reading text sizes as they come back from the settings: whatever a file holds, the
// screens only ever see 3..5. Dragging a size slider writes the settings file once it rests, and
// the last step reaches the file when the program quits.
class TestTextSizes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedSizesAreBroughtIntoRange_data();
    void storedSizesAreBroughtIntoRange();
    void sliderStepsStayInRange_data();
    void sliderStepsStayInRange();
    void aBurstOfStepsWritesTheFileOnceItRests();
    // Last: quits the event loop.
    void lastStepReachesTheFileWhenTheProgramQuits();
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

void TestTextSizes::aBurstOfStepsWritesTheFileOnceItRests() {
    PreferencesStore &store = PreferencesStore::instance();
    SliderValue sizes;
    sizes.uzIncrement(SliderValue::kMinSize);
    QVERIFY(store.flush());
    QCOMPARE(uzbekOnDisk(), std::optional<double>(SliderValue::kMinSize));

    // Every step of the slider, one after the other, each followed by what the event loop does.
    const int steps = SliderValue::kDivisions;
    const double step = (SliderValue::kMaxSize - SliderValue::kMinSize) / steps;
    int writes = 0;
    ino_t identity = fileIdentity();
    QVERIFY(identity != 0);
    double last = SliderValue::kMinSize;
    for (int i = 1; i <= steps; ++i) {
        last = SliderValue::kMinSize + step * i;
        sizes.uzIncrement(last);
        QCOMPARE(store.getDouble(QString::fromLatin1(SliderValue::kUzbekKey)), last);
        QCoreApplication::processEvents();
        if (fileIdentity() != identity) {
            ++writes;
            identity = fileIdentity();
        }
    }
    QVERIFY(store.isWritePending());
    // Once the slider rests the file is written with the last value.
    QTRY_VERIFY(!store.isWritePending());
    if (fileIdentity() != identity)
        ++writes;
    QVERIFY2(writes < steps, qPrintable(QString::number(writes)));
    QVERIFY(writes >= 1);
    QCOMPARE(uzbekOnDisk(), std::optional<double>(last));
    // Written as a whole new file put in place of the old one, nothing left beside it.
    QCOMPARE(strayFiles(), QStringList());
}

void TestTextSizes::lastStepReachesTheFileWhenTheProgramQuits() {
    PreferencesStore &store = PreferencesStore::instance();
    SliderValue sizes;
    sizes.uzIncrement(4.0);
    QVERIFY(store.flush());
    sizes.uzIncrement(4.4);
    sizes.uzIncrement(4.6);
    QVERIFY(store.isWritePending());
    QCOMPARE(uzbekOnDisk(), std::optional<double>(4.0));
    const ino_t before = fileIdentity();

    // The program quits before the slider has rested.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    QVERIFY(!store.isWritePending());
    QCOMPARE(uzbekOnDisk(), std::optional<double>(4.6));
    QVERIFY(fileIdentity() != before);
    QCOMPARE(strayFiles(), QStringList());
}

DUSAR_TEST_MAIN(TestTextSizes, QCoreApplication)
#include "test_text_sizes.moc"
