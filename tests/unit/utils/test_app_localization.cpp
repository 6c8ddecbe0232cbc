/*
 * Checks which interface locale is chosen at the start, how a change is kept, and where a text
 * comes from when the current language lacks it. initTestCase writes two tiny language files into
 * a temporary folder and points the program's asset root there. PreferencesStore is shared by all
 * tests, so init removes the saved locale before each test function and data row. A new
 * AppLocalization object then plays the part of a fresh start.
 */
#include "support/test_env.h"

#include "utils/app_localization.h"
#include "utils/settings/preferences_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAppLocalization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void savedLocaleDecidesTheStart_data();
    void savedLocaleDecidesTheStart();
    void settingALocaleSavesIt();
    void lookupFallsBackToUzbekThenToTheKey();

private:
    QTemporaryDir _assets;
};

void TestAppLocalization::initTestCase() {
    QDir().mkpath(_assets.filePath("assets/languages"));
    auto write = [&](const char *name, const QByteArray &json) {
        QFile file(_assets.filePath(QString("assets/languages/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    };
    write("uz-UZ.json", R"({"hello":"Salom","only_uz":"Faqat"})");
    // The en_EN locale carries the Cyrillic text here, so "hello" tells which file answered.
    // "only_uz" is left out on purpose for the fallback test.
    write("en-EN.json", R"({"hello":"Салом"})");
    // The variable has to be set before the first AppLocalization is initialised in a test. The
    // folder is a member, so it lasts as long as the test object.
    qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(_assets.path()));
}

void TestAppLocalization::init() {
    PreferencesStore::instance().remove("locale");
}

void TestAppLocalization::savedLocaleDecidesTheStart_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("storedAfter");
    // A null string means nothing was saved. The default en_EN is then used but not written back.
    QTest::newRow("first start") << QString() << "en_EN" << QString();
    QTest::newRow("uzbek") << "uz_UZ"
                           << "uz_UZ"
                           << "uz_UZ";
    QTest::newRow("cyrillic pairing") << "en_EN"
                                      << "en_EN"
                                      << "en_EN";
    // An unsupported value is not only ignored but replaced in the store, and it leads to uz_UZ,
    // not to the first-start default.
    QTest::newRow("unsupported") << "fr_FR"
                                 << "uz_UZ"
                                 << "uz_UZ";
    QTest::newRow("hyphenated form is not the stored form") << "uz-UZ"
                                                            << "uz_UZ"
                                                            << "uz_UZ";
}

void TestAppLocalization::savedLocaleDecidesTheStart() {
    QFETCH(QString, saved);
    QFETCH(QString, expected);
    QFETCH(QString, storedAfter);
    if (!saved.isNull())
        PreferencesStore::instance().setString("locale", saved);
    AppLocalization localization;
    localization.ensureInitialized();
    QCOMPARE(localization.locale().name(), expected);
    QCOMPARE(PreferencesStore::instance().getString("locale").value_or(QString()), storedAfter);
}

void TestAppLocalization::settingALocaleSavesIt() {
    AppLocalization localization;
    localization.ensureInitialized();
    // The spy is attached after initialisation, so the one expected signal can only come from
    // setLocale.
    QSignalSpy spy(&localization, &AppLocalization::localeChanged);
    localization.setLocale({"uz", "UZ"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(PreferencesStore::instance().getString("locale"), std::optional<QString>("uz_UZ"));
    // A second object has no memory of the first, so it can learn the locale only from the store.
    AppLocalization restarted;
    restarted.ensureInitialized();
    QCOMPARE(restarted.locale().fileName(), QString("uz-UZ"));
}

void TestAppLocalization::lookupFallsBackToUzbekThenToTheKey() {
    AppLocalization localization;
    localization.ensureInitialized();
    QCOMPARE(localization.locale().name(), QString("en_EN"));
    QCOMPARE(localization.text("hello"), u"Салом"_qs);
    // The current locale is still en_EN, whose file lacks this key, so the answer comes from the
    // Uzbek file.
    QCOMPARE(localization.text("only_uz"), QString("Faqat"));
    QCOMPARE(localization.text("missing_key"), QString("missing_key"));
    localization.setLocale({"uz", "UZ"});
    QCOMPARE(localization.text("hello"), QString("Salom"));
}

DUSAR_TEST_MAIN(TestAppLocalization, QCoreApplication)
#include "test_app_localization.moc"
