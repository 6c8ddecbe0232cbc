#include "support/test_env.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/wait_for.h"
#include "engine/platform_folders.h"
#include "utils/settings/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// What a write to the settings reports: the result of that write, whatever went wrong before;
// and a list setting that cannot be read is never replaced.
namespace {
QString programIni() {
    return QDir(dusar::engine::PlatformFolders::applicationSupport())
        .filePath(QString::fromLatin1(PreferencesStore::kFileName));
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

class TestSettingsWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first, before the program's store exists: its file has a line QSettings cannot parse.
    void scriptSwitchWorksAfterAnEarlierSettingsError();

    void flushReportsThisWriteOnly();
    void unreadableListSettingIsNotOverwritten_data();
    void unreadableListSettingIsNotOverwritten();
};

void TestSettingsWrites::scriptSwitchWorksAfterAnEarlierSettingsError() {
    writeFile(programIni(), "[General\ntheme=\"t:0\"\n");
    {
        QSettings probe(programIni(), QSettings::IniFormat);
        QCOMPARE(probe.status(), QSettings::FormatError);
    }
    LanguageCubit cubit;
    for (Transliteration value :
         {Transliteration::cyrillic, Transliteration::latin, Transliteration::cyrillic}) {
        dusar::waitFor(cubit.setTransliteration(value));
        QCOMPARE(cubit.state(), value);
        QCOMPARE(PreferencesStore::instance().getString("transliteration"),
                 std::optional<QString>(storedForm(value)));
        QSettings onDisk(programIni(), QSettings::IniFormat);
        QCOMPARE(onDisk.value("transliteration").toString(), "t:" + storedForm(value));
    }
}

void TestSettingsWrites::flushReportsThisWriteOnly() {
    QTemporaryDir dir;
    // The settings folder is a plain file at first: nothing can be written there.
    const QString folder = dir.filePath("support");
    writeFile(folder, "not a folder");
    PreferencesStore store(QDir(folder).filePath("settings.ini"));
    store.setString("theme", "1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written"));
    QVERIFY(!store.flush());
    QCOMPARE(store.getString("theme"), std::optional<QString>("1"));

    // Once the folder can be made, the next write succeeds and says so, with the change that
    // failed before.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    store.setDouble("value", 4.0);
    QVERIFY(store.flush());
    QSettings onDisk(store.filePath(), QSettings::IniFormat);
    QCOMPARE(onDisk.value("theme").toString(), "t:1");
    QCOMPARE(onDisk.value("value").toString(), "d:4");
}

void TestSettingsWrites::unreadableListSettingIsNotOverwritten_data() {
    QTest::addColumn<QVariant>("held");
    QTest::newRow("a text") << QVariant(QStringLiteral("hand edited"));
    QTest::newRow("a list without its marker") << QVariant(QStringList{"a", "b"});
    QTest::newRow("a number") << QVariant(42);
}

void TestSettingsWrites::unreadableListSettingIsNotOverwritten() {
    QFETCH(QVariant, held);
    QTemporaryDir dir;
    const QString ini = dir.filePath("settings.ini");
    {
        QSettings raw(ini, QSettings::IniFormat);
        raw.setValue("recent", held);
    }
    const QByteArray before = [&ini] {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(before.contains("recent="));
    PreferencesStore store(ini);
    QCOMPARE(store.readStringList("recent"), std::nullopt);
    QVERIFY(store.getStringList("recent").isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"recent\" was not written"));
    QVERIFY(!store.setStringList("recent", {"one"}));
    QVERIFY(store.flush());
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // A list it can read is written as before.
    QVERIFY(store.setStringList("other", {"one"}));
    QCOMPARE(store.readStringList("other"), std::optional<QStringList>(QStringList{"one"}));
}

DUSAR_TEST_MAIN(TestSettingsWrites, QCoreApplication)
#include "test_settings_writes.moc"
