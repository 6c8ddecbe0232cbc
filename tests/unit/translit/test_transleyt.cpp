/*
 * Checks the two conversions of Transleyt against worked examples and against the plain reference
 * in LiteralRules. Two helpers hold the example rows, and each feeds two tests: one for the
 * Transleyt function and one that sends the same rows through the reference, where a prefix in the
 * row name selects the direction. The other tests compare the letter tables with those of the
 * reference, try the vowel check over a block of code points, and confirm that the converter is
 * one shared object and that unchanged text comes back in the same buffer.
 */
#include "support/test_env.h"

#include "unit/translit/literal_rules.h"
#include "utils/transliteration/transleyt.h"
#include "utils/transliteration/transliterator.h"

#include <QTest>

namespace {
// U+02BB belongs to ў and ғ, U+02BC to ъ and to the break between с and ҳ. The two marks are easy
// to confuse by eye, so the Latin expectations use these names.
const QString turnedComma(QChar(0x02BB));
const QString modifierApostrophe(QChar(0x02BC));

// Rows of (input, expected) for the current _data() function, named with a prefix.
QTestData &row(const char *prefix, const char *name) {
    return QTest::addRow("%s%s", prefix, name);
}

void addLatinExamples(const char *prefix) {
    row(prefix, "plain letters, ҳ, қ") << "Дастур ҳақида"
                                       << "Dastur haqida";
    row(prefix, "ў") << "Хатчўп"
                     << "Xatcho" + turnedComma + "p";
    row(prefix, "capital Ў") << "Ўзбекистон"
                             << "O" + turnedComma + "zbekiston";
    row(prefix, "е after a letter") << "келди"
                                    << "keldi";
    row(prefix, "е at the start") << "ер"
                                  << "yer";
    row(prefix, "last е after a letter") << "Бале"
                                         << "Bale";
    // In the reference the table writes "Ye" for a first Е, and the last pass turns "YeR" into
    // "YER".
    row(prefix, "capital Е at the start") << "ЕР"
                                          << "YER";
    row(prefix, "lone capital Е") << "Е"
                                  << "YE";
    row(prefix, "capitals") << "ЕВРОПА"
                            << "YEVROPA";
    row(prefix, "Ш before a capital") << "ШАҲАР"
                                      << "SHAHAR";
    row(prefix, "Я before a capital") << "ЯНА"
                                      << "YANA";
    row(prefix, "Ю before a capital") << "ЮЛДУЗ"
                                      << "YULDUZ";
    // The capital Ш makes Ё a "YO", but Ё lies outside the range of capitals, so Ш keeps its "Sh".
    row(prefix, "Ё is no capital for Ш") << "ЁШ"
                                         << "YOSh";
    row(prefix, "ц at the start") << "цирк"
                                  << "sirk";
    row(prefix, "Ц at the start") << "Цех"
                                  << "Sex";
    row(prefix, "ц after a vowel") << "ацетон"
                                   << "atseton";
    row(prefix, "ц after a consonant") << "концерт"
                                       << "konsert";
    // ё is in the vowel list, yet the letter check that comes before it rejects ё, so ц is written
    // "s".
    row(prefix, "ц after ё, which is no letter") << "ёц"
                                                 << "yos";
    row(prefix, "с before ҳ") << "Исҳоқ"
                              << "Is" + modifierApostrophe + "hoq";
    row(prefix, "С before Ҳ") << "СҲ"
                              << "S" + modifierApostrophe + "H";
    row(prefix, "с not right before ҳ") << "соҳил"
                                        << "sohil";
    row(prefix, "ъ") << "маъно"
                     << "ma" + modifierApostrophe + "no";
    row(prefix, "ъ after a consonant") << "Қуръон"
                                       << "Qur" + modifierApostrophe + "on";
    // The Latin form of ғ already ends in a mark of its own, so the ъ adds no second one.
    row(prefix, "ъ after ғ is dropped") << "Ғъ"
                                        << "G" + turnedComma;
    row(prefix, "ъ after ў is dropped") << "мўъжиза"
                                        << "mo" + turnedComma + "jiza";
    row(prefix, "ь is dropped") << "альбом"
                                << "albom";
    row(prefix, "щ and ы") << "щы"
                           << "shi";
    row(prefix, "Е after a non-letter before a letter") << "1Ер"
                                                        << "1Yer";
    row(prefix, "Е after a non-letter before a capital") << " ЕР"
                                                         << " YER";
    row(prefix, "е before a capital") << "мЕ"
                                      << "mE";
    row(prefix, "е after a letter before a capital") << "меР"
                                                     << "mER";
    // The pair comes from two letters, Й as "Y" and е after a letter as "e". The last pass treats
    // it like the "Ye" of a single Е.
    row(prefix, "Йе at the end") << "Йе"
                                 << "YE";
    row(prefix, "Ч beside a capital on the left") << "АЧа"
                                                  << "ACHa";
    row(prefix, "empty") << ""
                         << "";
    // The reference has no notion of tags in this direction. Markup comes through because Latin
    // letters, digits and signs are not in the table.
    row(prefix, "digits, punctuation, markup") << "<p class=\"x\">12, 3!</p>"
                                               << "<p class=\"x\">12, 3!</p>";
    row(prefix, "Latin passes through") << "Kitoblar"
                                        << "Kitoblar";
    row(prefix, "Latin Ye at the end is capitalised as well") << "Ye"
                                                              << "YE";
    row(prefix, "Latin Ye before a capital") << "YeS"
                                             << "YES";
    row(prefix, "markup around Cyrillic") << "<b>Китоб</b>"
                                          << "<b>Kitob</b>";
    // Each emoji is two UTF-16 units. Neither half is in the table, so both are copied in order
    // and the pair stays whole.
    row(prefix, "characters outside the plane") << "😀ша😀"
                                                << "😀sha😀";
    row(prefix, "other Cyrillic letters pass through") << "ѢҶ"
                                                       << "ѢҶ";
}

void addCyrillicExamples(const char *prefix) {
    row(prefix, "plain letters") << "Kitoblar"
                                 << "Китоблар";
    row(prefix, "ch, o‘") << "Xatcho‘p"
                          << "Хатчўп";
    row(prefix, "q, y, sh") << "Ortga qaytish"
                            << "Ортга қайтиш";
    row(prefix, "Yu") << "Yuklab olish"
                      << "Юклаб олиш";
    row(prefix, "h") << "Dastur haqida"
                     << "Дастур ҳақида";
    row(prefix, "apostrophe becomes ъ") << "ma'no"
                                        << "маъно";
    row(prefix, "e becomes э") << "keltirilmagan"
                               << "кэлтирилмаган";
    row(prefix, "e in a word") << "Toshkent"
                               << "Тошкэнт";
    row(prefix, "Ye") << "Yer"
                      << "Ер";
    // Only "Ye" and "ye" have a row, so Y and E are replaced one by one here. The clean-up joins Й
    // with Е, not with Э.
    row(prefix, "no rule for YE") << "YER"
                                  << "ЙЭР";
    row(prefix, "YO through ЙО") << "YOSH"
                                 << "ЁШ";
    row(prefix, "ts is not ц") << "tsirk"
                               << "тсирк";
    row(prefix, "U+02BC stays") << "ma" + modifierApostrophe + "no"
                                << "ма" + modifierApostrophe + "но";
    row(prefix, "tags are copied") << "<b>Salom</b> dunyo"
                                   << "<b>Салом</b> дунё";
    row(prefix, "every o mark") << "o'oʹo‘oʻo`O'"
                                << "ўўўўўЎ";
    row(prefix, "g marks, not ʹ") << "g'g‘gʻg`G'gʹ"
                                  << "ғғғғҒгʹ";
    row(prefix, "o mark wins over yo") << "yo'l"
                                       << "йўл";
    row(prefix, "yo") << "yomon Yo'q"
                      << "ёмон Йўқ";
    // "ye" becomes е first and leaves "yе". The y then becomes й, and the clean-up joins "йе" into
    // "е".
    row(prefix, "y then ye joins") << "yye"
                                   << "е";
    row(prefix, "Cyrillic й joins a Latin o") << "йo"
                                              << "ё";
    row(prefix, "yO stays apart") << "yO"
                                  << "йО";
    row(prefix, "c, w and C stay") << "cwC"
                                   << "cwC";
    row(prefix, "sH is not a digraph") << "sH cH"
                                       << "сҲ cҲ";
    row(prefix, "capital digraphs") << "SHCHYUYA ShChYuYa"
                                    << "ШЧЮЯ ШЧЮЯ";
    row(prefix, "double quote") << "\"so'z\""
                                << "\"сўз\"";
    // Cyrillic input passes the Latin rows untouched and meets only the clean-up, where ь and Ь
    // both end as a small ъ.
    row(prefix, "Cyrillic only changes in the clean-up") << "йод Йод ЙОД мебель Ьа"
                                                         << "ёд Ёд ЁД мебелъ ъа";
    row(prefix, "a joined е joins a Й before it") << "Ййе Yye ЙЙе"
                                                  << "Е Е Е";
    // The passes run once each, in the order йе, Йе, ЙЕ. "ЙЙЙйе" goes to "ЙЙЙе", then "ЙЙЕ", then
    // "ЙЕ", and no pass is left for the last pair.
    row(prefix, "joining stops after ЙЕ") << "ЙЙйе ЙЙЙйе ЙЙЕ"
                                          << "Е ЙЕ ЙЕ";
    row(prefix, "a joined е does not join й again") << "ййе Йййе"
                                                    << "йе Ййе";
    row(prefix, "йе joins, йЕ does not") << "йе Йе ЙЕ йЕ йО"
                                         << "е Е Е йЕ йО";
    row(prefix, "Cyrillic text stays") << "Китоб ҳақида"
                                       << "Китоб ҳақида";
    row(prefix, "attributes are not converted") << "<a href=\"shahar\">shahar</a>"
                                                << "<a href=\"shahar\">шаҳар</a>";
    row(prefix, "< with no > is text") << "a<b"
                                       << "а<б";
    // No ">" is found, so the whole string is one run, and "<" stays because no substitution names
    // it.
    row(prefix, "text after the last tag with a stray <") << "<i>sh</i> x<y"
                                                          << "<i>ш</i> х<й";
    row(prefix, "tag runs to the first >") << "<<b>>sh"
                                           << "<<b>>ш";
    row(prefix, "> alone is text") << "a > b"
                                   << "а > б";
    row(prefix, "no joining across a tag") << "y<b>o"
                                           << "й<b>о";
    // Side by side the letters would be "ye" and give "е". Converted as separate runs they give й
    // and э.
    row(prefix, "empty tag") << "y<>e"
                             << "й<>э";
    row(prefix, "named references are copied") << "&nbsp;sh&lt;Salom&gt;&amp;"
                                               << "&nbsp;ш&lt;Салом&gt;&amp;";
    row(prefix, "the text between references is text") << "&lt;b&gt;"
                                                       << "&lt;б&gt;";
    row(prefix, "numeric references are copied") << "&#1081;&#x44F;&#X44f;ya"
                                                 << "&#1081;&#x44F;&#X44f;я";
    row(prefix, "an & that starts no reference is text") << "a & b &#; &sh &yo"
                                                         << "а & б &#; &ш &ё";
    row(prefix, "no joining across a reference") << "y&nbsp;o й&amp;о"
                                                 << "й&nbsp;о й&amp;о";
    // Tags are cut out before references are looked for, so this reference is copied as part of
    // its tag.
    row(prefix, "a reference in a tag stays with the tag") << "<a title=\"&quot;sh\">sh</a>"
                                                           << "<a title=\"&quot;sh\">ш</a>";
    row(prefix, "empty") << ""
                         << "";
    row(prefix, "characters outside the plane") << "😀sh😀"
                                                << "😀ш😀";
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is no test of its own:
// it runs first and fills the rows for the slot it is named after.
class TestTransleyt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toLatin_data();
    void toLatin();
    void toCyrilic_data();
    void toCyrilic();
    void literalRulesGiveTheSameExamples_data();
    void literalRulesGiveTheSameExamples();
    void tablesAreTheDescribedOnes();
    void vowels();
    void sharedConverter();
    void unchangedTextIsNotCopied();
};

void TestTransleyt::toLatin_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    addLatinExamples("");
}

void TestTransleyt::toLatin() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Transleyt::toLatin(input), expected);
}

void TestTransleyt::toCyrilic_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    addCyrillicExamples("");
}

void TestTransleyt::toCyrilic() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Transleyt::toCyrilic(input), expected);
}

void TestTransleyt::literalRulesGiveTheSameExamples_data() {
    // The reference must agree with the worked examples too, or comparing the fast conversions
    // with it would prove nothing. The direction is a row-name prefix, the columns are shared.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Both lists have rows called "empty" and "characters outside the plane", and the prefix keeps
    // those names apart.
    addLatinExamples("latin: ");
    addCyrillicExamples("cyrillic: ");
}

void TestTransleyt::literalRulesGiveTheSameExamples() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The row name is all that tells the direction, so this text must match the prefix given in
    // the _data function.
    const bool toLatin = QByteArray(QTest::currentDataTag()).startsWith("latin: ");
    QCOMPARE(toLatin ? LiteralRules::toLatin(input) : LiteralRules::toCyrilic(input), expected);
}

void TestTransleyt::tablesAreTheDescribedOnes() {
    const QHash<QChar, QString> &map = Transliterator::instance().map();
    // 33 letters in two cases make 66 entries, and ў, қ, ғ and ҳ in two cases add 8.
    QCOMPARE(map.size(), 74);
    QCOMPARE(map, LiteralRules::latinMap());
    // value() returns an empty string for a missing key too, so this check alone would pass
    // without an entry for ь. The contains() check after it settles that.
    QCOMPARE(map.value(QChar(u'ь')), QString(""));
    QVERIFY(map.contains(QChar(u'ь')));

    // A failed QCOMPARE returns from the lambda only. The size check thus keeps rows.at() in
    // range, and the tables after a failing one are still compared.
    const auto compare = [](const std::array<QStringView, 33> &table, const QStringList &rows) {
        QCOMPARE(qsizetype(table.size()), rows.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            QCOMPARE(table[i].toString(), rows.at(qsizetype(i)));
    };
    compare(Transleyt::lat_up, LiteralRules::latUp());
    compare(Transleyt::rus_up, LiteralRules::rusUp());
    compare(Transleyt::lat_low, LiteralRules::latLow());
    compare(Transleyt::rus_low, LiteralRules::rusLow());
    QCOMPARE(LiteralRules::rusUp().size(), 33);
    QCOMPARE(LiteralRules::rusLow().size(), 33);
}

void TestTransleyt::vowels() {
    const QString vowels = QStringLiteral("аАеЕёЁиИяЯюЮоО");
    // Walks U+0400 to U+04FF, so a letter wrongly counted as a vowel fails just as a missing one
    // does.
    for (char16_t c = 0x0400; c < 0x0500; ++c)
        QCOMPARE(Transliterator::isVowel(QChar(c)), vowels.contains(QChar(c)));
    // The Latin a looks like the Cyrillic а but is another code point. у and ў are not counted
    // either, so the reference writes "s" for a ц after them.
    QVERIFY(!Transliterator::isVowel(QChar(u'a')));
    QVERIFY(!Transliterator::isVowel(QChar(u'у')));
    QVERIFY(!Transliterator::isVowel(QChar(u'ў')));
}

void TestTransleyt::sharedConverter() {
    // Compares addresses: both calls must return the same object, not two equal ones.
    QCOMPARE(&Transliterator::instance(), &Transliterator::instance());
    const QString text = QStringLiteral("Ўзбекистон ЕР");
    QCOMPARE(Transleyt::toLatin(text), Transliterator::instance().convertCyrlToLatin(text));
}

void TestTransleyt::unchangedTextIsNotCopied() {
    const QString cyrillic = QStringLiteral("<p class=\"x\">Китоб ҳақида, 12 бет.</p>");
    // A QString shares its buffer with its copies until one of them is written to, so equal
    // addresses show that the input was handed back. Equal text in a new buffer would fail. The
    // sample has Latin letters only inside its tags, and no ь or й that the clean-up could change.
    QCOMPARE(Transleyt::toCyrilic(cyrillic).constData(), cyrillic.constData());
    const QString latin = QStringLiteral("<p>Kitob haqida, 12 bet.</p>");
    // No character here is in the letter table, and there is no "Ye" whose case could change, so
    // this text too must keep its buffer.
    QCOMPARE(Transleyt::toLatin(latin).constData(), latin.constData());
}

DUSAR_TEST_MAIN(TestTransleyt, QCoreApplication)
#include "test_transleyt.moc"
