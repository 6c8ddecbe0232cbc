/*
 * Drives the language switch and the cubit behind it, then checks the cubit's state, the entries
 * in the preferences store and the text that t() returns. One fixture built in initTestCase()
 * serves the whole class, so the registry's cubit and the stored keys carry over from test to
 * test. Qt Test runs the slots in declaration order, and the first-start check has to come first
 * because later tests write the keys it expects to be absent. Tests that switch the script go back
 * to Latin before they end.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "ui/widgets/language_switch.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

class TestLanguageSwitch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstStartIsLatinWithTheCyrillicTable();
    void storedScriptIsLoaded_data();
    void storedScriptIsLoaded();
    void loadWritesTheTwoDebugLines();
    void choosingCyrillicPersistsAcrossARestart();
    void choosingTheCurrentScriptWritesAgain();
    void interfaceTextFollowsTheScript_data();
    void interfaceTextFollowsTheScript();
    void labelsAreNeverConverted();
    void arrowTurnsWhileTheMenuIsOpen();
    void screenshots();

private:
    // Null until initTestCase() creates it; the registry, and through it the shared LanguageCubit,
    // is reached from here.
    std::unique_ptr<UiFixture> _ui;
};

void TestLanguageSwitch::initTestCase() {
    AppLocalization::instance().ensureInitialized();
    _ui = std::make_unique<UiFixture>();
}

// The missing key shows that Latin is the starting default and not a loaded value. The locale is
// paired crosswise with the script: later tests find "en_EN" stored with Cyrillic and "uz_UZ" with
// Latin, yet a first start combines Latin with "en_EN".
void TestLanguageSwitch::firstStartIsLatinWithTheCyrillicTable() {
    QCOMPARE(_ui->registry().get<LanguageCubit>()->state(), Transliteration::latin);
    QCOMPARE(AppLocalization::instance().locale().name(), QString("en_EN"));
    QVERIFY(!PreferencesStore::instance().contains("transliteration"));
}

void TestLanguageSwitch::storedScriptIsLoaded_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Transliteration>("expected");
    QTest::newRow("cyrillic") << "Transliteration.cyrillic" << Transliteration::cyrillic;
    QTest::newRow("latin") << "Transliteration.latin" << Transliteration::latin;
    // Matches neither known value, so the cubit keeps the Latin state it started with.
    QTest::newRow("unknown stays latin") << "Transliteration.greek" << Transliteration::latin;
    // Here the quotation marks are part of the stored string, so it differs from the plain form in
    // the first row and is not recognised.
    QTest::newRow("json form is not the stored form")
        << "\"Transliteration.cyrillic\"" << Transliteration::latin;
}

void TestLanguageSwitch::storedScriptIsLoaded() {
    QFETCH(QString, stored);
    QFETCH(Transliteration, expected);
    // The key must be in place before the load. A local cubit does the reading, so the shared one
    // in the registry keeps its state.
    PreferencesStore::instance().setString("transliteration", stored);
    LanguageCubit cubit;
    dusar::waitFor(cubit.loadTransliteration());
    QCOMPARE(cubit.state(), expected);
    PreferencesStore::instance().remove("transliteration");
}

void TestLanguageSwitch::loadWritesTheTwoDebugLines() {
    PreferencesStore::instance().setString("transliteration", "Transliteration.cyrillic");
    // These expectations are the whole assertion: Qt Test fails the test if an announced message
    // never arrives. They must be registered before the load that prints them.
    QTest::ignoreMessage(QtDebugMsg, "Transliteration.cyrillic");
    QTest::ignoreMessage(QtDebugMsg, "[Transliteration.latin, Transliteration.cyrillic]");
    LanguageCubit cubit;
    dusar::waitFor(cubit.loadTransliteration());
    PreferencesStore::instance().remove("transliteration");
}

void TestLanguageSwitch::choosingCyrillicPersistsAcrossARestart() {
    LanguageSwitch languageSwitch;
    auto *cubit = _ui->registry().get<LanguageCubit>();
    // Created before the choice so that it counts the change to Cyrillic, which must be announced
    // exactly once.
    QSignalSpy spy(cubit, &BlocBase::stateChanged);
    languageSwitch.chooseCyrillic();
    // Polls, because the choice may take effect only after the event loop has run.
    QTRY_COMPARE(cubit->state(), Transliteration::cyrillic);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(PreferencesStore::instance().getString("transliteration"),
             std::optional<QString>("Transliteration.cyrillic"));
    QCOMPARE(PreferencesStore::instance().getString("locale"), std::optional<QString>("en_EN"));

    // A restart: a new machine and a new localisation layer read what was stored.
    LanguageCubit restarted;
    dusar::waitFor(restarted.loadTransliteration());
    QCOMPARE(restarted.state(), Transliteration::cyrillic);
    // A separate object rather than instance(), which was already initialised in initTestCase()
    // and would not show what a new start reads.
    AppLocalization localization;
    localization.ensureInitialized();
    QCOMPARE(localization.locale().name(), QString("en_EN"));

    // Going back through the widget checks the opposite pair, Latin with "uz_UZ", and leaves the
    // shared cubit as later tests expect it.
    languageSwitch.chooseLatin();
    QTRY_COMPARE(cubit->state(), Transliteration::latin);
    QCOMPARE(PreferencesStore::instance().getString("locale"), std::optional<QString>("uz_UZ"));
}

void TestLanguageSwitch::choosingTheCurrentScriptWritesAgain() {
    LanguageSwitch languageSwitch;
    auto *cubit = _ui->registry().get<LanguageCubit>();
    languageSwitch.chooseLatin();
    QTRY_COMPARE(cubit->state(), Transliteration::latin);
    // With both keys gone, their return can only come from the second choice of Latin.
    PreferencesStore::instance().remove("transliteration");
    PreferencesStore::instance().remove("locale");
    QSignalSpy spy(cubit, &BlocBase::stateChanged);
    languageSwitch.chooseLatin();
    QTRY_VERIFY(PreferencesStore::instance().contains("transliteration"));
    QCOMPARE(PreferencesStore::instance().getString("locale"), std::optional<QString>("uz_UZ"));
    // The state was Latin already, so the values are stored again but no change is announced.
    QCOMPARE(spy.count(), 0);
}

// Each row gives a source text and what t() must return under either script. The sources differ in
// script, so both directions are covered: "Хатчўп" becomes "Xatchoʻp" in Latin and stays as it is
// in Cyrillic.
void TestLanguageSwitch::interfaceTextFollowsTheScript_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("cyrillic");
    QTest::newRow("latin text") << "Kitoblar"
                                << "Kitoblar" << u"Китоблар"_qs;
    QTest::newRow("cyrillic text") << u"Хатчўп"_qs << u"Xatchoʻp"_qs << u"Хатчўп"_qs;
}

void TestLanguageSwitch::interfaceTextFollowsTheScript() {
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QFETCH(QString, cyrillic);
    _ui->setScript(Transliteration::latin);
    QCOMPARE(t(text), latin);
    _ui->setScript(Transliteration::cyrillic);
    QCOMPARE(t(text), cyrillic);
    // Neither text has a place for a number, so the extra argument must leave the result
    // unchanged.
    QCOMPARE(t(text, 42), cyrillic);
    _ui->setScript(Transliteration::latin);
}

// Each entry names a script in that script, so a reader can find their own whichever one is
// active. Only the current label follows the cubit.
void TestLanguageSwitch::labelsAreNeverConverted() {
    LanguageSwitch languageSwitch;
    _ui->setScript(Transliteration::latin);
    QCOMPARE(languageSwitch.currentLabel(), QString("Lotin"));
    QStringList entries;
    // The casts rest on each menu action being a QWidgetAction whose default widget is a QLabel; a
    // different kind of entry needs a change here too.
    for (QAction *action : languageSwitch.menu()->actions())
        entries
            << static_cast<QLabel *>(static_cast<QWidgetAction *>(action)->defaultWidget())->text();
    QCOMPARE(entries, (QStringList{"Lotin", u"Кирилл"_qs}));
    _ui->setScript(Transliteration::cyrillic);
    QCOMPARE(languageSwitch.currentLabel(), u"Кирилл"_qs);
    entries.clear();
    for (QAction *action : languageSwitch.menu()->actions())
        entries
            << static_cast<QLabel *>(static_cast<QWidgetAction *>(action)->defaultWidget())->text();
    QCOMPARE(entries, (QStringList{"Lotin", u"Кирилл"_qs}));
    _ui->setScript(Transliteration::latin);
}

void TestLanguageSwitch::arrowTurnsWhileTheMenuIsOpen() {
    QWidget host;
    auto *languageSwitch = new LanguageSwitch(&host);
    host.resize(300, 100);
    host.show();
    QCOMPARE(languageSwitch->arrowTurns(), 0.0);
    // Clicks the first label found inside the switch, so the menu opens by the same route as for a
    // user.
    QTest::mouseClick(languageSwitch->findChild<QLabel *>(), Qt::LeftButton);
    QTRY_VERIFY(languageSwitch->menu()->isVisible());
    // The arrow ends half a turn from its resting place; two seconds leave room for the movement
    // to finish.
    QTRY_COMPARE_WITH_TIMEOUT(languageSwitch->arrowTurns(), 0.5, 2000);
    // Hiding the menu directly, without choosing an entry, ties the arrow's return to the closing
    // alone and leaves the script as it was.
    languageSwitch->menu()->hide();
    QTRY_COMPARE_WITH_TIMEOUT(languageSwitch->arrowTurns(), 0.0, 2000);
}

void TestLanguageSwitch::screenshots() {
    if (qEnvironmentVariableIsEmpty("DUSAR_SCREENSHOT_DIR"))
        QSKIP("set DUSAR_SCREENSHOT_DIR to write the switch as PNG files");
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        _ui->setTheme(mode);
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette;
        // Read after setTheme(), so the background belongs to the theme being photographed.
        palette.setColor(QPalette::Window, myTheme().theme().scaffoldBackground);
        host.setPalette(palette);
        auto *languageSwitch = new LanguageSwitch(&host);
        languageSwitch->move(20, 20);
        host.resize(320, 180);
        host.show();
        QTest::qWait(30);
        UiFixture::screenshot(&host, "language_switch_closed_" + theme);
        QTest::mouseClick(languageSwitch->findChild<QLabel *>(), Qt::LeftButton);
        // Gives the menu and the arrow time to settle before both are captured.
        QTest::qWait(400);
        UiFixture::screenshot(&host, "language_switch_arrow_open_" + theme);
        UiFixture::screenshot(languageSwitch->menu(), "language_switch_menu_" + theme);
        languageSwitch->menu()->hide();
    }
}

DUSAR_TEST_MAIN(TestLanguageSwitch, QApplication)
#include "test_language_switch.moc"
