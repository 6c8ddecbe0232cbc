// The plain text a hadith is copied as, finding a hadith by its number, and the stored reading
// places.
#include "support/test_env.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "utils/settings/reading_places.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Without a baab, idKitaab holds 1, the kitaab's number, and with one it holds 3, the kitaab's id.
// Both lead to the same kitaab below, so the two forms differ in their reference only by the baab.
HadithCopyText::Source source(QString arabic, QString uzbek, bool inBaab = true) {
    HadithCopyText::Source s;
    s.hadith.id = 1047;
    s.hadith.idBaab = inBaab ? 10 : 0;
    s.hadith.idKitaab = inBaab ? 3 : 1;
    s.hadith.hadisNr = QStringLiteral("12");
    s.hadith.arContent = std::move(arabic);
    s.hadith.uzContent = std::move(uzbek);
    s.kitaab.id = 3;
    s.kitaab.kitaabNumber = 1;
    s.kitaab.uzTitlePlain = QStringLiteral("Ваҳийнинг бошланиши китоби");
    if (inBaab) {
        KalvoraBaabModel baab;
        baab.id = 10;
        baab.idKitaab = 3;
        baab.baabNumber = 4;
        s.baab = baab;
    }
    s.volumeId = 236;
    return s;
}

// A hadith with just an id and a number as stored text, enough for the search by number.
HadithModel numbered(std::int64_t id, QString nr) {
    HadithModel h;
    h.id = id;
    h.hadisNr = std::move(nr);
    return h;
}

} // namespace

// Covers three things that share no state: the copied text, the numbers typed or stored, and the
// file of reading places. The tests of places make their own temporary folder.
class TestHadithCopyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainText_data();
    void plainText();
    void copyInBothScripts_data();
    void copyInBothScripts();
    void hadithOfNoBaabHasNoBaabInItsReference();
    void sourceInTheShownBaab_data();
    void sourceInTheShownBaab();
    void otherVolumesNameTheirTitle();
    void numberTyped_data();
    void numberTyped();
    void numberOfAStoredHadith_data();
    void numberOfAStoredHadith();
    void placesStoreAndRestore();
    void unreadablePlacesFileHoldsNoPlaces();
};

void TestHadithCopyText::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("tags dropped") << "<b>12.</b> Abdulloh <i>aytdi</i>"
                                  << "12. Abdulloh aytdi";
    // The end of one paragraph and the start of the next give one line break together, and none is
    // left at the end of the text.
    QTest::newRow("paragraphs become lines") << "<p>birinchi</p><p>ikkinchi</p>"
                                             << "birinchi\nikkinchi";
    QTest::newRow("line breaks") << "bir<br>ikki<BR />uch"
                                 << "bir\nikki\nuch";
    // Unlike paragraphs, line breaks are counted one by one: two of them leave a blank line.
    QTest::newRow("two line breaks leave a blank line") << "bir<br><br>ikki"
                                                        << "bir\n\nikki";
    // Closing "p" and "div" and opening another "div" stand side by side, yet they make one line
    // break, not three.
    QTest::newRow("nested blocks") << "<div><p>bir</p></div><div>ikki</div>"
                                   << "bir\nikki";
    QTest::newRow("named entities")
        << "&laquo;niyat&raquo; &amp; amal &lt;bosh&gt; &quot;so‘z&quot;&nbsp;bor"
        << "«niyat» & amal <bosh> \"so‘z\" bor";
    // Decimal and hexadecimal forms are both read: 1575 is the letter alef and hex 644 the letter
    // lam.
    QTest::newRow("numeric entities") << "&#1575;&#x644; &#8212; x"
                                      << "ال — x";
    QTest::newRow("unknown entity dropped") << "a&bogus;b"
                                            << "ab";
    // An ampersand that starts no entity and a less-than sign that starts no tag are plain text
    // and must not swallow what follows.
    QTest::newRow("lone ampersand and less-than stay") << "a & b < c"
                                                       << "a & b < c";
    // Tags must be dropped before entities are decoded. The other way round, "&lt;b&gt;" would
    // first become "<b>" and then vanish as a tag.
    QTest::newRow("encoded tag stays text") << "&lt;b&gt;bold&lt;/b&gt;"
                                            << "<b>bold</b>";
    QTest::newRow("attributes and span classes")
        << "<span class=\"numbers\" style='color:red'>12</span> - حَدَّثَنَا"
        << "12 - حَدَّثَنَا";
    // Runs of blanks and tabs shrink to one blank, blanks at line ends go, and four line breaks
    // become two, which leaves a single blank line.
    QTest::newRow("blanks squeezed, blank lines one") << "  a \t  b  \n\n\n\n c  "
                                                      << "a b\n\nc";
}

void TestHadithCopyText::plainText() {
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(HadithCopyText::plainText(html), plain);
}

void TestHadithCopyText::copyInBothScripts_data() {
    QTest::addColumn<bool>("latin");
    QTest::addColumn<QString>("uzbek");
    QTest::addColumn<QString>("reference");
    QTest::newRow("latin") << true << "12. Abdulloh ibn Yusuf aytdi: «niyat» & amal <bosh>."
                           << "Sahihul Sarvona, 1-kitob (Vahiyning boshlanishi kitobi), 4-bob, "
                              "12-hadis";
    QTest::newRow("cyrillic") << false << "12. Абдуллоҳ ибн Юсуф айтди: «ният» & амал <бош>."
                              << "Саҳиҳул Сарвона, 1-китоб (Ваҳийнинг бошланиши китоби), 4-боб, "
                                 "12-ҳадис";
}

void TestHadithCopyText::copyInBothScripts() {
    QFETCH(bool, latin);
    QFETCH(QString, uzbek);
    QFETCH(QString, reference);
    // The stored texts are Cyrillic with markup and entities, so one build() has to strip, decode
    // and, for Latin, transliterate: "&lt;бош&gt;" ends as "<bosh>".
    const HadithCopyText::Source s =
        source(QStringLiteral("<span class=\"arabic\">12 - حَدَّثَنَا</span>"),
               QStringLiteral("<p><b>12.</b> Абдуллоҳ ибн Юсуф айтди: &laquo;ният&raquo; &amp; "
                              "амал &lt;бош&gt;.</p>"));
    const QString text = HadithCopyText::build(s, latin);
    // Digits are turned to Arabic-Indic ones in the Arabic block only; the Uzbek text and the
    // reference keep "12".
    const QString arabic = QString::fromUtf8("\u0661\u0662 - حَدَّثَنَا");
    QCOMPARE(text, arabic + "\n\n" + uzbek + "\n\n" + reference);
    // Nothing of the markup is left.
    // (the "<bosh>" of the text is the text's own, written as entities)
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("</?(p|b|span)\\b"))));
    // The lone "&" of the text passes, as a blank follows it. In the pattern above, "\b" lets
    // "<bosh>" pass, since the letter after its "b" means no word ends there.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("&[#a-z0-9]+;"))));
}

void TestHadithCopyText::hadithOfNoBaabHasNoBaabInItsReference() {
    const HadithCopyText::Source s = source(QStringLiteral("ع"), QStringLiteral("ўн"), false);
    QCOMPARE(HadithCopyText::reference(s, true),
             QStringLiteral("Sahihul Sarvona, 1-kitob (Vahiyning boshlanishi kitobi), 12-hadis"));
}

void TestHadithCopyText::sourceInTheShownBaab_data() {
    QTest::addColumn<bool>("inBaab");
    QTest::newRow("hadith of the baab") << true;
    QTest::newRow("hadith of no baab") << false;
}

// A hadith shown in a baab names it; one of no baab shown beside the baab's hadiths does not.
void TestHadithCopyText::sourceInTheShownBaab() {
    QFETCH(bool, inBaab);
    const HadithCopyText::Source expected =
        source(QStringLiteral("ع"), QStringLiteral("ўн"), inBaab);
    // Its id, 10, equals the hadith's idBaab in the first row; in the second idBaab is 0, so this
    // baab must be left out of the source although it is the one shown.
    KalvoraBaabModel shown;
    shown.id = 10;
    shown.idKitaab = 3;
    shown.baabNumber = 4;
    const HadithCopyText::Source made =
        HadithCopyText::sourceIn(expected.hadith, expected.kitaab, shown, 236);
    QCOMPARE(made.baab.has_value(), inBaab);
    QCOMPARE(made.volumeId, std::int64_t(236));
    QCOMPARE(HadithCopyText::reference(made, true), HadithCopyText::reference(expected, true));
    QCOMPARE(HadithCopyText::build(made, false), HadithCopyText::build(expected, false));
}

void TestHadithCopyText::otherVolumesNameTheirTitle() {
    HadithCopyText::Source s = source(QStringLiteral("ع"), QStringLiteral("ўн"));
    // Volume 901 has no collection title of its own, so the title passed in the source is used,
    // with its entity decoded and its letters turned to Latin.
    s.volumeId = 901;
    s.volumeTitle = QStringLiteral("Тажриба &amp; жилд");
    QVERIFY(
        HadithCopyText::reference(s, true).startsWith(QStringLiteral("Tajriba & jild, 1-kitob")));
    // With no title at all the reference begins at the kitaab, with no stray comma in front.
    s.volumeTitle.clear();
    QVERIFY(HadithCopyText::reference(s, true).startsWith(QStringLiteral("1-kitob")));
    QCOMPARE(HadithCopyText::collectionTitle(365), QStringLiteral("Sahihi Tolmir"));
    QCOMPARE(HadithCopyText::collectionTitle(366), QStringLiteral("Sunani Kamrabod"));
}

void TestHadithCopyText::numberTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("number"); // 0: not a number
    QTest::newRow("plain") << "12" << qint64(12);
    QTest::newRow("blanks around") << "  7 " << qint64(7);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("negative") << "-3" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("digits and letters") << "12a" << qint64(0);
    QTest::newRow("decimal") << "1.5" << qint64(0);
    // Only the digits 0 to 9 count as a number, so Arabic-Indic digits are refused although they
    // are digits too.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << qint64(0);
    // Thirteen digits would fit a 64-bit integer; the input is refused for its length, not for
    // overflow.
    QTest::newRow("too long") << "1234567890123" << qint64(0);
}

void TestHadithCopyText::numberTyped() {
    QFETCH(QString, typed);
    QFETCH(qint64, number);
    const std::optional<std::int64_t> parsed = HadithNumber::parse(typed);
    // A refused input comes back as nullopt and is turned into 0 here, which no row uses for an
    // accepted number.
    QCOMPARE(parsed.value_or(0), number);
}

void TestHadithCopyText::numberOfAStoredHadith_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << qint64(1) << 0;
    QTest::newRow("middle, stored with blanks") << qint64(2) << 1;
    QTest::newRow("last") << qint64(40) << 4;
    QTest::newRow("first of two with the same number") << qint64(7) << 2;
    QTest::newRow("number with a suffix") << qint64(8) << 3;
    QTest::newRow("unknown") << qint64(41) << -1;
}

void TestHadithCopyText::numberOfAStoredHadith() {
    QFETCH(qint64, number);
    QFETCH(int, index);
    // The stored numbers are texts: " 2 " is found as 2 and "8a" as 8. The number 7 stands at
    // positions 2 and 5 and the first one wins, while 41 matches nothing and gives -1.
    const QList<HadithModel> hadiths{numbered(10, "1"),  numbered(11, " 2 "), numbered(12, "7"),
                                     numbered(13, "8a"), numbered(14, "40"),  numbered(15, "7"),
                                     numbered(16, "")};
    QCOMPARE(HadithNumber::indexOf(hadiths, number), index);
}

void TestHadithCopyText::placesStoreAndRestore() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("places.json"));
    {
        // The inner block ends the life of this store before the next one opens the same file, so
        // what is read later can only come from the disk.
        ReadingPlaces places(path);
        QVERIFY(!places.place(236));
        QVERIFY(places.remember(236, {3, 10, 1047}));
        QVERIFY(places.remember(365, {5, 0, 2001}));
        // A second place for volume 236 replaces the first; one place is kept for a volume, and
        // 365 is not touched.
        QVERIFY(places.remember(236, {3, 11, 1050}));
    }
    // Across runs: a new store on the same file reads what the old one wrote.
    ReadingPlaces again(path);
    QCOMPARE(again.place(236), (ReadingPlace{3, 11, 1050}));
    QCOMPARE(again.place(365), (ReadingPlace{5, 0, 2001}));
    QVERIFY(!again.place(366));
    QVERIFY(again.forget(236));
    QVERIFY(!again.place(236));
    QCOMPARE(again.place(365), (ReadingPlace{5, 0, 2001}));
    QVERIFY(again.forget(366)); // nothing stored: nothing to do
    // An unchanged place does not rewrite the file.
    const QDateTime written = QFileInfo(path).lastModified();
    // The wait gives a rewrite time to show as a later time stamp; without it, both writes could
    // carry the same one and the check would pass either way.
    QTest::qWait(20);
    QVERIFY(again.remember(365, {5, 0, 2001}));
    QCOMPARE(QFileInfo(path).lastModified(), written);
    // No file with the ".part" ending may be left beside the places once they are stored.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

void TestHadithCopyText::unreadablePlacesFileHoldsNoPlaces() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("places.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text breaks off inside the array, so the file as a whole is not valid JSON; the word
    // "three" would also be no number for a kitaab.
    file.write("{\"236\": {\"kitaab\": \"three\", \"baab\": 1, \"hadith\": 2}, \"365\": [1,");
    // Closing writes the buffered bytes to the disk, so the store below reads the broken text and
    // not an empty file.
    file.close();
    ReadingPlaces places(path);
    QVERIFY(!places.place(236));
    QVERIFY(!places.place(365));
    // A broken file must not block later use: a new place can still be stored and read back.
    QVERIFY(places.remember(365, {1, 2, 3}));
    QCOMPARE(places.place(365), (ReadingPlace{1, 2, 3}));
}

DUSAR_TEST_MAIN(TestHadithCopyText, QCoreApplication)
#include "test_hadith_copy_text.moc"
