/*
 * Pins down the text changes made to titles and Arabic passages before they are shown: digits,
 * letter case, chapter prefixes and HTML tags. Each test has a table of named rows, and Qt Test
 * runs it once for each row, comparing one call's result with the expected text. The functions are
 * called with nothing but the input, so the rows do not depend on each other or on their order.
 */
#include "support/test_env.h"

#include "utils/extensions/string_extensions.h"

#include <QTest>

class TestStringExtensions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toArNum_data();
    void toArNum();
    void arabicCardText_data();
    void arabicCardText();
    void toTitleCase_data();
    void toTitleCase();
    void removeBob_data();
    void removeBob();
    void replaceHtmlTags_data();
    void replaceHtmlTags();
};

// Each ASCII digit becomes the Arabic-Indic digit of the same value, U+0031 to U+0661 for 1, and
// keeps its place in the text, so 1-15 stays a range from 1 to 15. Digits that are Arabic-Indic
// already are left as they are.
void TestStringExtensions::toArNum_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("range") << "Hadis 1-15" << u"Hadis ١-١٥"_qs;
    QTest::newRow("all digits") << "0123456789" << u"٠١٢٣٤٥٦٧٨٩"_qs;
    QTest::newRow("no digits") << u"Бoб ٣"_qs << u"Бoб ٣"_qs;
    QTest::newRow("empty") << ""
                           << "";
}

void TestStringExtensions::toArNum() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::toArNum(input), expected);
}

// Besides changing the digits, this one wraps each unbroken run in one "numbers" span: 12 gets a
// single span, while 7-10 gets two, with the hyphen outside them.
void TestStringExtensions::arabicCardText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString open = QStringLiteral("<span class=\"numbers\">");
    const QString close = QStringLiteral("</span>");
    QTest::newRow("no digits") << u"قَالَ"_qs << u"قَالَ"_qs;
    QTest::newRow("one run") << u"باب 12 قال"_qs
                             << u"باب "_qs + open + u"١٢"_qs + close + u" قال"_qs;
    QTest::newRow("two runs") << u"7-10"_qs
                              << open + u"٧"_qs + close + "-" + open + u"١٠"_qs + close;
    QTest::newRow("digits at both ends")
        << u"1 و 2"_qs << open + u"١"_qs + close + u" و "_qs + open + u"٢"_qs + close;
    QTest::newRow("arabic-indic digits stay") << u"٣ 4"_qs << u"٣ "_qs + open + u"٤"_qs + close;
    // Digits inside a tag belong to the markup; changing 12px would spoil the style.
    QTest::newRow("digits in attributes stay")
        << u"<span style=\"font-size:12px\">قال 3</span>"_qs
        << u"<span style=\"font-size:12px\">قال "_qs + open + u"٣"_qs + close + u"</span>"_qs;
    // The same number appears twice here: the 10 in the address must stay for the link to work,
    // the 10 shown to the reader is changed.
    QTest::newRow("digits of a link stay")
        << u"<a href=\"https://example.org/236/10\">10</a>"_qs
        << u"<a href=\"https://example.org/236/10\">"_qs + open + u"١٠"_qs + close + u"</a>"_qs;
    // A character reference is read by its ASCII digits, so changing them would lose the letter it
    // stands for. Only the free-standing 5 is a number.
    QTest::newRow("digits of character references stay")
        << u"&#1575;&#x627; 5&nbsp;"_qs
        << u"&#1575;&#x627; "_qs + open + u"٥"_qs + close + u"&nbsp;"_qs;
    // Without a closing bracket there is no tag to skip, so the 6 is converted as well.
    QTest::newRow("a < with no > is text")
        << u"5<6"_qs << open + u"٥"_qs + close + u"<"_qs + open + u"٦"_qs + close;
    // The input is already the result of a first pass. Its digits are no longer ASCII, so a second
    // pass finds nothing to wrap and no span ends up inside another.
    QTest::newRow("applied twice, as the bookmarks do")
        << u"<b>"_qs + open + u"٧"_qs + close + u"</b>"_qs
        << u"<b>"_qs + open + u"٧"_qs + close + u"</b>"_qs;
    QTest::newRow("empty") << ""
                           << "";
}

void TestStringExtensions::arabicCardText() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::arabicCardText(input), expected);
}

void TestStringExtensions::toTitleCase_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cyrillic capitals") << u"МУҚАДДИМА"_qs << u"Муқаддима"_qs;
    // With no first letter to raise, the empty text has to come back empty.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one letter") << "a"
                                << "A";
    // Only the first letter of the whole text is raised and all the rest is lowered, so the second
    // word loses its capital.
    QTest::newRow("several words") << "IMOM BUXORIY"
                                   << "Imom buxoriy";
}

void TestStringExtensions::toTitleCase() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::toTitleCase(input), expected);
}

// What goes is ASCII digits, "-БОБ." in capitals and the spaces after it; the result is then
// trimmed at both ends.
void TestStringExtensions::removeBob_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("prefix") << u"3-БОБ. Иймон ҳақида"_qs << u"Иймон ҳақида"_qs;
    QTest::newRow("many digits, no space") << u"127-БОБ.Намоз"_qs << u"Намоз"_qs;
    QTest::newRow("lower case stays") << u"  3-боб. Иймон  "_qs << u"3-боб. Иймон"_qs;
    // The space before the second prefix stays and the one after it goes, which leaves exactly one
    // between the two letters.
    QTest::newRow("every match") << u"1-БОБ. А 2-БОБ. Б"_qs << u"А Б"_qs;
    QTest::newRow("no digits") << u"-БОБ. Иймон"_qs << u"-БОБ. Иймон"_qs;
    // A title has to lose its prefix before toArNum changes its digits, or the prefix is no longer
    // recognised.
    QTest::newRow("arabic-indic digits are not digits here")
        << u"٣-БОБ. Иймон"_qs << u"٣-БОБ. Иймон"_qs;
}

void TestStringExtensions::removeBob() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::removeBob(input), expected);
}

void TestStringExtensions::replaceHtmlTags_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The plain paragraph loses its tags, while the one made for the Arabic text keeps both of its
    // own. Plain paragraph tags therefore have to go before the Arabic ones are put in.
    QTest::newRow("paragraph and arabic")
        << "<p>a</p><arabic>b</arabic>"
        << "<html><body><div>a<p dir='rtl'><span>b</span></p></div></body></html>";
    // The name arabicnum begins with arabic, so a match has to cover the whole tag, or "num" would
    // be left in the text. The digits are not converted here.
    QTest::newRow("arabicnum")
        << "<arabicnum>12</arabicnum>"
        << "<html><body><div><p dir='rtl'><span>12</span></p></div></body></html>";
    QTest::newRow("empty") << ""
                           << "<html><body><div></div></body></html>";
    // The opening tag is matched only in its bare form, so one with attributes stays, while the
    // end tag is dropped. HTML lets a paragraph end with the div around it.
    QTest::newRow("paragraph with attributes stays")
        << "<p class='x'>a</p>"
        << "<html><body><div><p class='x'>a</div></body></html>";
}

void TestStringExtensions::replaceHtmlTags() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(StringExtensions::replaceHtmlTags(input), expected);
}

DUSAR_TEST_MAIN(TestStringExtensions, QCoreApplication)
#include "test_string_extensions.moc"
