/*
 * Checks how bookmarks are turned to and from JSON, how they are told apart by volume and hadith
 * id, and how toggling changes the stored list. The helpers build a sample record and reach the
 * preference list directly, so a test can plant entries the store would not write and compare the
 * stored texts exactly. The tests share that one preference key, which init() clears before a test
 * function or data row runs. The store tests also carry a set of identity keys that toggle()
 * updates together with the list, so both are checked after a change.
 */
#include "support/test_env.h"

#include "data/models/bookmark_model.h"
#include "data/models/hadith_model.h"
#include "data/models/json_fields.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "data/repositories/bookmark_store.h"
#include "utils/settings/preferences_store.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// The sample is chosen to be hard to encode: Arabic with vowel marks, Cyrillic, markup and inner
// quotes. The data rows below edit its JSON by matching pieces such as ":3," and "<p>", so
// changing these values can stop a replacement from matching and leave its row testing the
// unedited text.
BookmarkModel bookmark(std::optional<qint64> volume, qint64 hadithId) {
    BookmarkModel model;
    model.hadithId = hadithId;
    model.arContent = u"حَدَّثَنَا"_qs;
    model.uzContent = u"<p>Ҳадис \"матни\"</p>"_qs;
    model.mainBookId = volume;
    model.hadisNumber = QString::number(hadithId);
    model.bobNumber = 3;
    model.bookTitle = u"Иймон китоби"_qs;
    return model;
}

// The model gives its JSON as UTF-8 bytes, while the preference list holds QStrings; this
// conversion makes the two comparable.
QString text(const BookmarkModel &model) {
    return QString::fromUtf8(model.toJsonText());
}

QStringList stored() {
    return PreferencesStore::instance().getStringList("bookmarkedHadiths");
}

// Writes past BookmarkStore, so broken entries and duplicates can be put in the list.
void store(const QStringList &texts) {
    PreferencesStore::instance().setStringList("bookmarkedHadiths", texts);
}
} // namespace

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included at the end of
// the file or the test slots do not link.
class TestBookmarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no test sees bookmarks
    // left by an earlier one.
    void init() { PreferencesStore::instance().remove("bookmarkedHadiths"); }

    void jsonTextHasTheKeysInOrder();
    void jsonRoundTrip();
    void decoding_data();
    void decoding();
    void summaryAgreesWithTheWholeDecoding_data();
    void summaryAgreesWithTheWholeDecoding();
    void identity_data();
    void identity();
    void cardRecordFromAHadith();

    void togglingAddsAndRemoves();
    void removalTakesEveryEntryWithTheIdentityAndKeepsUndecodableOnes();
    void sameHadithInTwoCollectionsStaysSeparate();
    void keysSkipUndecodableEntries();
    void wholeListReadAndWrite();
};

// Compares the whole text, so a changed key order, an added blank or a different way of escaping
// fails. The inner quotes are escaped, but the slash of "</p>" is not.
void TestBookmarks::jsonTextHasTheKeysInOrder() {
    QCOMPARE(text(bookmark(236, 1047)),
             u"{\"hadithId\":1047,\"arContent\":\"حَدَّثَنَا\",\"uzContent\":\"<p>Ҳадис "
             u"\\\"матни\\\"</p>\",\"mainBookId\":236,\"hadisNumber\":\"1047\",\"bobNumber\":3,"
             u"\"bookTitle\":\"Иймон китоби\"}"_qs);
    // A bookmark without a volume still writes the key, with null as its value.
    QVERIFY(text(bookmark(std::nullopt, 5)).contains("\"mainBookId\":null,"));
}

void TestBookmarks::jsonRoundTrip() {
    for (const BookmarkModel &model : {bookmark(236, 1047), bookmark(std::nullopt, 5)}) {
        QCOMPARE(BookmarkModel::fromJsonText(text(model)), std::optional<BookmarkModel>(model));
        QCOMPARE(BookmarkModel::fromJson(model.toJson()), model);
    }
}

void TestBookmarks::decoding_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("decodes");
    // Each piece replaced below occurs once in this text. ":1021," hits only hadithId, because
    // hadisNumber is written in quotes as "1021", and ":3," does not match inside ":365,".
    const QString full = text(bookmark(365, 1021));
    QTest::newRow("complete") << full << true;
    // The volume is the one optional field here: missing or null it still decodes, but as text it
    // is refused, as the row further down shows.
    QTest::newRow("mainBookId missing") << QString(full).replace("\"mainBookId\":365,", "") << true;
    QTest::newRow("mainBookId null") << QString(full).replace(":365,", ":null,") << true;
    QTest::newRow("hadithId missing") << QString(full).replace("\"hadithId\":1021,", "") << false;
    QTest::newRow("hadithId null") << QString(full).replace(":1021,", ":null,") << false;
    QTest::newRow("bobNumber as text") << QString(full).replace(":3,", ":\"3\",") << false;
    QTest::newRow("bobNumber not whole") << QString(full).replace(":3,", ":3.5,") << false;
    QTest::newRow("mainBookId as text") << QString(full).replace(":365,", ":\"365\",") << false;
    // The title is the last key, so the comma before it is removed too; the rest stays valid JSON
    // and the row fails for the missing field alone.
    QTest::newRow("bookTitle missing")
        << QString(full).replace(",\"bookTitle\":\"Иймон китоби\"", "") << false;
    QTest::newRow("not JSON") << "{hadithId: 1" << false;
    QTest::newRow("an array") << "[1,2]" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBookmarks::decoding() {
    QFETCH(QString, json);
    QFETCH(bool, decodes);
    QCOMPARE(BookmarkModel::fromJsonText(json).has_value(), decodes);
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // The two decoders report failure differently: fromJsonText() gives nullopt, fromJson()
    // throws. Rows that do not parse to an object, such as "[1,2]", have nothing to pass to
    // fromJson() and are left out.
    if (document.isObject() && !decodes)
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BookmarkModel::fromJson(document.object()));
}

// The bookmarks page reads a long list as summaries and decodes a card's texts when it shows:
// a text must give a summary exactly when it decodes, with the same record but for its texts.
void TestBookmarks::summaryAgreesWithTheWholeDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    const QByteArray full = bookmark(365, 1021).toJsonText();
    // Edits a copy, so the rows stay independent of each other. The rows name no expected result:
    // the test only asks that both ways of decoding agree.
    const auto replaced = [&full](const char *from, const QByteArray &to) {
        return QByteArray(full).replace(from, to);
    };
    QTest::newRow("complete") << full;
    QTest::newRow("spaces around the keys") << replaced("\"arContent\":", " \"arContent\" :\n ")
                                                   .replace("\"uzContent\":", "\"uzContent\"\t: ");
    QTest::newRow("keys in another order")
        << QByteArray(R"({"uzContent":"<p>Матн</p>","hadithId":7,"bookTitle":"Китоб",)"
                      R"("bobNumber":2,"hadisNumber":"7","mainBookId":236,"arContent":"نص"})");
    QTest::newRow("escapes in the texts") << replaced("<p>", R"(\"\\\/\b\f\n\r\t\u0416)");
    // Three backslashes and a quote: the first two make one backslash, the third escapes the
    // quote, so the text goes on after it.
    QTest::newRow("an escaped quote closing nothing") << replaced("<p>", R"(a\\\"b)");
    QTest::newRow("a bad escape in the Arabic text")
        << replaced("\"arContent\":\"", R"("arContent":"\q)");
    QTest::newRow("an escaped Cyrillic letter") << replaced("<p>", "\\ж");
    // The closing quote becomes an escaped one, so the text runs on to the quote that opens
    // "mainBookId", and what follows is no longer a proper object.
    QTest::newRow("a backslash ending the text") << replaced("</p>\"", "\\\"");
    QTest::newRow("a short unicode escape") << replaced("<p>", R"(\u12)");
    QTest::newRow("a unicode escape of no hex") << replaced("<p>", R"(\uZZZZ)");
    // The literal is split because a hex escape takes as many hex digits as follow: "\x01b" would
    // be read as a single escape instead of the byte 1 and the letter b.
    QTest::newRow("a control character in a text") << replaced("<p>", QByteArray("a\x01"
                                                                                 "b"));
    QTest::newRow("a line break in a text") << replaced("<p>", QByteArray("a\nb"));
    QTest::newRow("bytes that are no UTF-8") << replaced("<p>", QByteArray("\xff\xfe"));
    // 0xD0 starts a two-byte character, but the next byte is the first one of "Ҳ" and cannot
    // complete it.
    QTest::newRow("a cut UTF-8 character") << replaced("<p>", QByteArray("\xd0"));
    // The key with its colon takes 12 bytes, then come the quote, "<p>" and two Cyrillic letters
    // of two bytes each: 12 + 1 + 3 + 4 = 20. The cut falls between characters, so the only fault
    // is the missing end.
    QTest::newRow("the Uzbek text unterminated") << full.left(full.indexOf("\"uzContent\":") + 20);
    QTest::newRow("a number for the Arabic text") << QByteArray(
        R"({"hadithId":1,"arContent":5,"uzContent":"x","mainBookId":236,"hadisNumber":"1",)"
        R"("bobNumber":1,"bookTitle":"t"})");
    // The inner arContent belongs to "extra", one level down, and must not be taken for the
    // bookmark's own text.
    QTest::newRow("a text nested with the key's name")
        << replaced("\"bookTitle\":", R"("extra":{"arContent":"\q"},"bookTitle":)");
    QTest::newRow("a long kitaab title") << replaced("Иймон китоби", QByteArray(3000, 'k'));
    QTest::newRow("trailing bytes") << full + "x";
    QTest::newRow("not JSON") << QByteArray("{hadithId: 1");
    QTest::newRow("empty") << QByteArray();
}

void TestBookmarks::summaryAgreesWithTheWholeDecoding() {
    QFETCH(QByteArray, json);
    const std::optional<BookmarkModel> whole = BookmarkModel::fromJsonUtf8(json);
    const std::optional<BookmarkModel::Summary> summary = BookmarkModel::summaryFromJsonUtf8(json);
    QCOMPARE(summary.has_value(), whole.has_value());
    if (!whole)
        return;
    // The expected record is the whole one with both texts emptied. The lengths in the summary are
    // only checked for being above zero exactly when the text is not empty, not for their unit.
    BookmarkModel expected = *whole;
    expected.arContent.clear();
    expected.uzContent.clear();
    QCOMPARE(summary->record, expected);
    QCOMPARE(summary->arabicLength > 0, !whole->arContent.isEmpty());
    QCOMPARE(summary->uzbekLength > 0, !whole->uzContent.isEmpty());
}

void TestBookmarks::identity_data() {
    QTest::addColumn<std::optional<qint64>>("volume");
    QTest::addColumn<qint64>("hadithId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Sahihul Sarvona") << std::optional<qint64>(236) << qint64(1047) << "236_1047";
    QTest::newRow("Sahihi Tolmir") << std::optional<qint64>(365) << qint64(1021) << "365_1021";
    // A missing volume becomes the word "null" in the identity, so hadith 7 without a volume gives
    // "null_7" and cannot clash with a numbered volume.
    QTest::newRow("no volume") << std::optional<qint64>() << qint64(7) << "null_7";
}

void TestBookmarks::identity() {
    QFETCH(std::optional<qint64>, volume);
    QFETCH(qint64, hadithId);
    QFETCH(QString, expected);
    QCOMPARE(bookmark(volume, hadithId).identity(), expected);
    QCOMPARE(BookmarkModel::identity(volume, hadithId), expected);
}

void TestBookmarks::cardRecordFromAHadith() {
    HadithModel hadith;
    hadith.id = 1047;
    hadith.hadisNr = "12";
    hadith.arContent = u"12 - حدثنا 3 عن"_qs;
    hadith.uzContent = u"<b>12.</b> Ҳадис"_qs;
    KalvoraBaabModel baab;
    // The baab number is a QVariant; held here as a qint64, it must arrive as the plain number 4
    // in bobNumber.
    baab.baabNumber = QVariant(qint64(4));
    KitaabModel kitaab;
    kitaab.uzTitlePlain = u"Илм китоби"_qs;

    const BookmarkModel model = BookmarkModel::fromHadith(hadith, 236, baab, kitaab);
    QCOMPARE(model.hadithId, 1047);
    // Digits of the Arabic text become Arabic-Indic ones, wrapped in a span run by run: "12" gives
    // one span, not two. The Uzbek text is taken over unchanged, its "12." included.
    QCOMPARE(model.arContent, u"<span class=\"numbers\">١٢</span> - حدثنا "
                              u"<span class=\"numbers\">٣</span> عن"_qs);
    QCOMPARE(model.uzContent, hadith.uzContent);
    QCOMPARE(model.mainBookId, std::optional<std::int64_t>(236));
    QCOMPARE(model.hadisNumber, QString("12"));
    QCOMPARE(model.bobNumber, 4);
    QCOMPARE(model.bookTitle, u"Илм китоби"_qs);
    QCOMPARE(model.identity(), QString("236_1047"));
}

void TestBookmarks::togglingAddsAndRemoves() {
    QSet<QString> keys = BookmarkStore::loadKeys();
    QVERIFY(keys.isEmpty());
    const BookmarkModel model = bookmark(236, 1047);

    QCOMPARE(BookmarkStore::toggle(model, keys), BookmarkStore::Outcome::Added);
    QCOMPARE(keys, QSet<QString>{"236_1047"});
    QCOMPARE(stored(), QStringList{text(model)});

    QCOMPARE(BookmarkStore::toggle(model, keys), BookmarkStore::Outcome::Removed);
    QVERIFY(keys.isEmpty());
    QVERIFY(stored().isEmpty());
    // Removing the last bookmark leaves an empty list under the key; the key itself is not
    // deleted.
    QVERIFY(PreferencesStore::instance().contains("bookmarkedHadiths"));
}

void TestBookmarks::removalTakesEveryEntryWithTheIdentityAndKeepsUndecodableOnes() {
    const BookmarkModel kept = bookmark(365, 1021);
    const BookmarkModel removed = bookmark(236, 1047);
    BookmarkModel sameIdentity = removed;
    sameIdentity.bookTitle = "another copy";
    // The fourth entry carries the ids of the removed bookmark but lacks the other fields. It does
    // not decode, so it has no identity and must survive the removal.
    const QStringList before{"not json", text(removed), text(kept),
                             "{\"hadithId\":1047,\"mainBookId\":236}", text(sameIdentity)};
    store(before);
    QSet<QString> keys = BookmarkStore::loadKeys();
    // Five entries give two keys: two do not decode, and the two copies of 236_1047 fall together
    // in the set.
    QCOMPARE(keys, (QSet<QString>{"236_1047", "365_1021"}));

    QCOMPARE(BookmarkStore::toggle(removed, keys), BookmarkStore::Outcome::Removed);
    QCOMPARE(stored(),
             (QStringList{"not json", text(kept), "{\"hadithId\":1047,\"mainBookId\":236}"}));
    QCOMPARE(keys, QSet<QString>{"365_1021"});

    // Added again: appended at the end, after what was there.
    QCOMPARE(BookmarkStore::toggle(removed, keys), BookmarkStore::Outcome::Added);
    QCOMPARE(stored().size(), 4);
    QCOMPARE(stored().last(), text(removed));
}

void TestBookmarks::sameHadithInTwoCollectionsStaysSeparate() {
    // An empty set matches the list that init() has just cleared, so loadKeys() is not needed
    // first.
    QSet<QString> keys;
    const BookmarkModel inSarvona = bookmark(236, 1021);
    const BookmarkModel inTolmir = bookmark(365, 1021);
    QCOMPARE(BookmarkStore::toggle(inSarvona, keys), BookmarkStore::Outcome::Added);
    QCOMPARE(BookmarkStore::toggle(inTolmir, keys), BookmarkStore::Outcome::Added);
    QCOMPARE(keys, (QSet<QString>{"236_1021", "365_1021"}));
    QCOMPARE(BookmarkStore::toggle(inSarvona, keys), BookmarkStore::Outcome::Removed);
    QCOMPARE(stored(), QStringList{text(inTolmir)});

    // A bookmark without a volume is a bookmark of its own and stays stored.
    const BookmarkModel orphan = bookmark(std::nullopt, 1021);
    QCOMPARE(BookmarkStore::toggle(orphan, keys), BookmarkStore::Outcome::Added);
    // Reads the keys anew from the stored list, which shows that the list and not only the set in
    // memory holds the orphan.
    QCOMPARE(BookmarkStore::loadKeys(), (QSet<QString>{"365_1021", "null_1021"}));
}

void TestBookmarks::keysSkipUndecodableEntries() {
    store({"", "[]", "{\"hadithId\":\"x\"}", text(bookmark(366, 9))});
    QCOMPARE(BookmarkStore::loadKeys(), QSet<QString>{"366_9"});
}

void TestBookmarks::wholeListReadAndWrite() {
    const BookmarkModel first = bookmark(236, 1);
    const BookmarkModel second = bookmark(366, 2);
    store({text(first), "broken", text(second)});
    const QList<BookmarkModel> all = BookmarkStore::readAll();
    // Decoded entries keep their stored order, with the broken one skipped; writing them back
    // swapped below shows that writeAll() keeps the order it is given.
    QCOMPARE(all, (QList<BookmarkModel>{first, second}));

    // The page writes back what it could read: the broken entry is gone.
    QVERIFY(BookmarkStore::writeAll({second, first}));
    QCOMPARE(stored(), (QStringList{text(second), text(first)}));
    QCOMPARE(BookmarkStore::loadKeys(), (QSet<QString>{"366_2", "236_1"}));
}

DUSAR_TEST_MAIN(TestBookmarks, QCoreApplication)
#include "test_bookmarks.moc"
