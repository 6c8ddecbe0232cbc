/*
 * Checks how a search term is underlined in HTML: matches in the text are wrapped in a styled
 * element, while tags and character references are left whole. Highlight::underline() is tested
 * directly with a table of needles. Highlight::highlightHtml() is then tested for what it adds, a
 * minimum length and an optional conversion of the term into the script of the text. Expected
 * results are written with square brackets and expanded by marked(), so the exact element is
 * spelled out in one test only.
 */
#include "support/test_env.h"

#include "utils/highlight.h"
#include "utils/transliteration/transleyt.h"

#include <QTest>

namespace {
// Writes the expected output with [ and ] standing for the underline element.
QString marked(QString text) {
    // "[ab]" becomes the opening tag, "ab" and the closing tag. Because each bracket is replaced,
    // a row that uses this helper cannot expect a literal bracket in its output.
    return text.replace("[", Highlight::kOpenTag.toString())
        .replace("]", Highlight::kCloseTag.toString());
}
} // namespace

class TestHighlight : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theElement();
    void underline_data();
    void underline();
    void cardRule_data();
    void cardRule();
    void convertedHighlight();
};

// The element is written out in full here, while marked() takes it from the constants. A change to
// the constants therefore fails this test and leaves the tables below passing.
void TestHighlight::theElement() {
    QCOMPARE(Highlight::underline("ab", "ab"),
             "<u style='color: orange; font-weight: bold;text-decoration: underline;font-family: "
             "MeQuran; text-decoration-thickness: 20px;'>ab</u>");
}

void TestHighlight::underline_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every occurrence, case kept")
        << u"<p>Намоз, НАМОЗ ва намоз.</p>"_qs << u"намоз"_qs
        << marked(u"<p>[Намоз], [НАМОЗ] ва [намоз].</p>"_qs);
    QTest::newRow("Latin, needle in capitals") << "Namoz va namoz"
                                               << "NAMOZ" << marked("[Namoz] va [namoz]");
    // This row and the next three use needles with characters that mean something in a regular
    // expression. An unescaped "(1" would not even be a valid pattern, and "a." would also match
    // the "ax" of "axb".
    QTest::newRow("parenthesis is literal") << "Hadis (1) va (2)"
                                            << "(1" << marked("Hadis [(1]) va (2)");
    QTest::newRow("dot is literal") << "a.b axb a.b"
                                    << "a." << marked("[a.]b axb [a.]b");
    QTest::newRow("pattern characters") << "x a+b? aab y"
                                        << "a+b?" << marked("x [a+b?] aab y");
    QTest::newRow("backslash and dollar") << "1$ \\d 1$"
                                          << "\\d" << marked("1$ [\\d] 1$");
    // "an" occurs three times: in the tag name, in the class attribute and in the text. Only the
    // last may be wrapped, or the tag would be broken.
    QTest::newRow("nothing inside a tag") << "<span class='an'>an</span>"
                                          << "an" << marked("<span class='an'>[an]</span>");
    QTest::newRow("attribute text only") << "<p style=\"color: red\">x</p>"
                                         << "red"
                                         << "<p style=\"color: red\">x</p>";
    // With the tags taken out the text reads "abcd", which contains "bc", but wrapping that match
    // would cross the closing </b>.
    QTest::newRow("no match across a tag") << "<b>ab</b>cd"
                                           << "bc"
                                           << "<b>ab</b>cd";
    QTest::newRow("lone < is text") << "a < b an"
                                    << "an" << marked("a < b [an]");
    // Here "<an" looks like the start of a tag, but no ">" follows, so it is read as text and the
    // match stands.
    QTest::newRow("lone < before the match") << "1 <an"
                                             << "an" << marked("1 <[an]");
    // "&laquo;" itself contains "la". An element put inside it would destroy the reference, so
    // only the plain "la" is wrapped. The numeric references stand for a Cyrillic letter and are
    // not decoded for matching.
    QTest::newRow("character references stay whole")
        << "&laquo;la&raquo; &#1083;a &#x43B;a"
        << "la" << marked("&laquo;[la]&raquo; &#1083;a &#x43B;a");
    // The "&" is followed by a space, so it is ordinary text and may be part of a match.
    QTest::newRow("ampersand that starts no reference") << "A & la"
                                                        << "& l" << marked("A [& l]a");
    // The search goes on after the end of a match: "aaaa" gives matches at 0 and 2, not at 1, and
    // the single "a" is too short.
    QTest::newRow("no overlap") << "aaaa a"
                                << "aa" << marked("[aa][aa] a");
    QTest::newRow("no match") << "<p>x</p>"
                              << "yy"
                              << "<p>x</p>";
    // An empty needle would match at every position, so it has to return the text unchanged.
    QTest::newRow("empty needle") << "<p>x</p>"
                                  << ""
                                  << "<p>x</p>";
    QTest::newRow("empty text") << ""
                                << "ab"
                                << "";
}

void TestHighlight::underline() {
    QFETCH(QString, html);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QCOMPARE(Highlight::underline(html, needle), expected);
}

// The highlight is optional: an absent one and an empty one both leave the text as it is. Two
// characters are the least that underline, and "АН" then matches both "Ан" and "ан".
void TestHighlight::cardRule_data() {
    QTest::addColumn<std::optional<QString>>("highlight");
    QTest::addColumn<QString>("expected");
    const QString html = u"<p>Ана ана</p>"_qs;
    QTest::newRow("none") << std::optional<QString>() << html;
    QTest::newRow("empty") << std::optional<QString>(QString()) << html;
    QTest::newRow("one character underlines nothing") << std::optional<QString>(u"а"_qs) << html;
    QTest::newRow("two characters")
        << std::optional<QString>(u"АН"_qs) << marked(u"<p>[Ан]а [ан]а</p>"_qs);
}

void TestHighlight::cardRule() {
    QFETCH(std::optional<QString>, highlight);
    QFETCH(QString, expected);
    QCOMPARE(Highlight::highlightHtml(u"<p>Ана ана</p>"_qs, highlight), expected);
}

void TestHighlight::convertedHighlight() {
    // The card shows the Uzbek text in Latin script and underlines the highlight converted the
    // same way; the length rule looks at the highlight as stored.
    const QString latinText = Transleyt::toLatin(u"<p>Шукр қилинг, <b>шукр</b>.</p>"_qs);
    QCOMPARE(latinText, "<p>Shukr qiling, <b>shukr</b>.</p>");
    // The stored highlight is Cyrillic and the text is Latin, so they can match only after the
    // converter has turned "шукр" into "shukr". Case is ignored after that, which is why "Shukr"
    // is wrapped too.
    QCOMPARE(Highlight::highlightHtml(latinText, u"шукр"_qs, &Transleyt::toLatin),
             marked("<p>[Shukr] qiling, <b>[shukr]</b>.</p>"));
    // "ш" alone is one character, although it reads "sh" in Latin.
    QCOMPARE(Highlight::highlightHtml(latinText, u"ш"_qs, &Transleyt::toLatin), latinText);
    // A highlight that converts to nothing underlines nothing.
    QCOMPARE(Highlight::highlightHtml(latinText, u"ьь"_qs, &Transleyt::toLatin), latinText);
}

DUSAR_TEST_MAIN(TestHighlight, QCoreApplication)
#include "test_highlight.moc"
