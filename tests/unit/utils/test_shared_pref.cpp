/*
 * Checks how settings pass through SharedPref, which turns JSON values into text for the
 * process-wide PreferencesStore, and that the token goes to a secret store instead. Some tests
 * save through SharedPref and look at the result in the store; others plant a raw text in the
 * store and read it back through SharedPref. The store is one object for the whole run and is not
 * cleared between tests, so what one test leaves there the next one sees. Saving and reading are
 * asynchronous, and waitFor brings each to its end before the check after it.
 */
#include "support/test_env.h"

#include "core/wait_for.h"

#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs the slots in the order of their declaration. Some tests start by expecting nothing
// under "first_name", "value" or "token", so a slot placed before them must not leave these keys
// set.
class TestSharedPref : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesValuesAsJsonText_data();
    void encodesValuesAsJsonText();
    void roundTripsEveryJsonKind();
    void absentKeyAndJsonNullBothReadAsNone();
    void invalidJsonFailsTheRead();
    void textReaderTurnsNoneIntoEmpty();
    void onChangeIsRaisedBeforeTheWrite();
    void doublesAndRemoval();
    void textListsKeepTheirShape_data();
    void textListsKeepTheirShape();
    void plainTextsAreNotJson();
    void tokenLivesOnlyInTheSecretStore();
    void valuesSurviveANewStoreObject();
};

// The texts are bare JSON values, with no array or object around them, and compact: the object has
// no spaces. The quoted row starts from three characters, a"b, and ends as six, because the inner
// quote gains a backslash and the whole gains its own quotes.
void TestSharedPref::encodesValuesAsJsonText_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << QJsonValue(0) << "0";
    QTest::newRow("one") << QJsonValue(1) << "1";
    QTest::newRow("text") << QJsonValue("abc") << "\"abc\"";
    QTest::newRow("quoted text") << QJsonValue("a\"b") << "\"a\\\"b\"";
    QTest::newRow("object") << QJsonValue(QJsonObject{{"token", ""}}) << "{\"token\":\"\"}";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null";
}

void TestSharedPref::encodesValuesAsJsonText() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(SharedPref::encode(value), text);
    QCOMPARE(SharedPref::decode(text), value);
}

void TestSharedPref::roundTripsEveryJsonKind() {
    const QList<QPair<QString, QJsonValue>> values{
        {"theme", 1}, {"username", "Алишер"}, {"loginData", QJsonObject{{"a", 1}}}, {"flag", true}};
    for (const auto &[key, value] : values)
        dusar::waitFor(SharedPref::save(key, value));
    // Read in a second loop, after all the saves, so that a key overwriting another one's value
    // would show.
    for (const auto &[key, value] : values) {
        const auto read = dusar::waitFor(SharedPref::read(key));
        // An empty optional must not be dereferenced; this check leaves the test before the next
        // line could do so.
        QVERIFY2(read.has_value(), qPrintable(key));
        QCOMPARE(*read, value);
    }
}

void TestSharedPref::absentKeyAndJsonNullBothReadAsNone() {
    QVERIFY(!dusar::waitFor(SharedPref::read("never-written")).has_value());
    dusar::waitFor(SharedPref::save("nulled", QJsonValue::Null));
    // A saved null is an entry like any other, so only the store can tell it from a key never
    // written; the read gives none for both.
    QVERIFY(PreferencesStore::instance().contains("nulled"));
    QVERIFY(!dusar::waitFor(SharedPref::read("nulled")).has_value());
}

void TestSharedPref::invalidJsonFailsTheRead() {
    // A plain text written directly to the store is not JSON.
    PreferencesStore::instance().setString("username", "not json");
    QVERIFY_THROWS_EXCEPTION(SharedPref::FormatError, dusar::waitFor(SharedPref::read("username")));
    // Two values, or nothing at all, are not one JSON value either.
    PreferencesStore::instance().setString("username", "1,2");
    // Put between brackets, "1,2" would be a valid array of two values and the empty text an array
    // of none, so a parse that merely succeeds is not enough: there has to be exactly one value.
    QVERIFY_THROWS_EXCEPTION(SharedPref::FormatError, dusar::waitFor(SharedPref::read("username")));
    PreferencesStore::instance().setString("username", "");
    // An empty text is held under the key, so the read fails instead of giving none as it does for
    // an absent key.
    QVERIFY_THROWS_EXCEPTION(SharedPref::FormatError, dusar::waitFor(SharedPref::read("username")));
}

void TestSharedPref::textReaderTurnsNoneIntoEmpty() {
    QCOMPARE(dusar::waitFor(SharedPref::readText("first_name")), QString());
    dusar::waitFor(SharedPref::save("first_name", "Ali"));
    QCOMPARE(dusar::waitFor(SharedPref::readText("first_name")), QString("Ali"));
}

void TestSharedPref::onChangeIsRaisedBeforeTheWrite() {
    dusar::waitFor(SharedPref::save("last_name", "old"));
    std::optional<QString> seen;
    // The lambda runs inside the save, at the moment of the signal, and so sees the store as a
    // listener would. It holds a reference to a local variable, which is why it is disconnected
    // before the test ends.
    auto connection = QObject::connect(&SharedPref::onChange(), &ChangeNotifier::changed, [&] {
        seen = PreferencesStore::instance().getString("last_name");
    });
    dusar::waitFor(SharedPref::save("last_name", "new"));
    QObject::disconnect(connection);
    QCOMPARE(seen, std::optional<QString>("\"old\""));
    // The notifier's own value is still 0 after the saves: a listener has to go by the signal, not
    // by a changed number.
    QCOMPARE(SharedPref::onChange().value(), 0);
}

void TestSharedPref::doublesAndRemoval() {
    QVERIFY(!dusar::waitFor(SharedPref::readDouble("value")).has_value());
    dusar::waitFor(SharedPref::saveDouble("value", 4.2));
    QCOMPARE(dusar::waitFor(SharedPref::readDouble("value")), std::optional<double>(4.2));
    // A whole number saved as a double still comes back as a double.
    dusar::waitFor(SharedPref::saveDouble("uzValue", 3.0));
    QCOMPARE(dusar::waitFor(SharedPref::readDouble("uzValue")), std::optional<double>(3.0));
    // A double is not a text setting, and a text is not a double.
    QVERIFY(!PreferencesStore::instance().getString("value").has_value());
    PreferencesStore::instance().setString("x", "4.2");
    // The store keeps the kind with the value, so the text "4.2" is not converted, though it would
    // parse as a number.
    QVERIFY(!PreferencesStore::instance().getDouble("x").has_value());
    dusar::waitFor(SharedPref::remove("value"));
    QVERIFY(!dusar::waitFor(SharedPref::readDouble("value")).has_value());
}

void TestSharedPref::textListsKeepTheirShape_data() {
    QTest::addColumn<QStringList>("list");
    QTest::newRow("empty") << QStringList{};
    QTest::newRow("one") << QStringList{"{\"id\":1}"};
    // Commas and quotes inside an element must neither split it nor be lost: this row has to come
    // back as three elements.
    QTest::newRow("commas and quotes")
        << QStringList{"{\"a\":1,\"b\":\"x, y\"}", "second, with comma", "\"quoted\""};
    QTest::newRow("empty element") << QStringList{"", "list"};
}

void TestSharedPref::textListsKeepTheirShape() {
    QFETCH(QStringList, list);
    auto &store = PreferencesStore::instance();
    store.setStringList("bookmarkedHadiths", list);
    QCOMPARE(store.getStringList("bookmarkedHadiths"), list);
    store.flush();
    // Compared again after the flush, since writing the file must not change what the store gives
    // back.
    QCOMPARE(store.getStringList("bookmarkedHadiths"), list);
    store.remove("bookmarkedHadiths");
    QCOMPARE(store.getStringList("bookmarkedHadiths"), QStringList{});
}

void TestSharedPref::plainTextsAreNotJson() {
    auto &store = PreferencesStore::instance();
    // Set directly in the store, this text has no JSON quotes, so it has to be read with
    // getString; SharedPref::read would fail on it as on "not json" above.
    store.setString("transliteration", "Transliteration.cyrillic");
    QCOMPARE(store.getString("transliteration"),
             std::optional<QString>("Transliteration.cyrillic"));
    // A text that looks like a number stays a text.
    store.setString("locale", "12");
    QCOMPARE(store.getString("locale"), std::optional<QString>("12"));
}

void TestSharedPref::tokenLivesOnlyInTheSecretStore() {
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
    const QString secret = "tok-5e1f-very-secret";
    // The key alone decides where the value goes: the same save puts other keys in the settings
    // store. This test needs a secret store that works.
    dusar::waitFor(SharedPref::save("token", secret));
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), secret);

    auto &store = PreferencesStore::instance();
    QVERIFY(!store.contains("token"));
    // Flushed first, so that a token waiting to be written would be in the file by the time it is
    // searched.
    store.flush();
    QFile file(store.filePath());
    if (file.open(QIODevice::ReadOnly))
        QVERIFY(!file.readAll().contains(secret.toUtf8()));

    dusar::waitFor(SharedPref::remove("token"));
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
    // Removing it again is not an error.
    dusar::waitFor(SharedPref::remove("token"));
}

void TestSharedPref::valuesSurviveANewStoreObject() {
    dusar::waitFor(SharedPref::save("theme", 1));
    PreferencesStore::instance().flush();
    // A separate QSettings reads the file itself, past the values the store holds in memory. The
    // flush before it is needed because the store may still have the change pending.
    QSettings raw(PreferencesStore::instance().filePath(), QSettings::IniFormat);
    QVERIFY(raw.contains("theme"));
    // Only the end is compared, because the file puts a mark for the kind before the JSON text:
    // the number 1 is held as "t:1".
    QVERIFY(raw.value("theme").toString().endsWith("1"));
}

DUSAR_TEST_MAIN(TestSharedPref, QCoreApplication)
#include "test_shared_pref.moc"
