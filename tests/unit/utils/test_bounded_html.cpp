// What of a book's text reaches the layout: bounded nesting and length, and the notice.
#include "support/markup_depth.h"
#include "support/test_env.h"

#include "utils/bounded_html.h"
#include "utils/content_limits.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Repeats the opening tag, then the inner text, then the closing tag: a depth of 2 with "b" and
// "x" gives <b><b>x</b></b>.
QString nested(int depth, const QString &name, const QString &inner) {
    return QStringLiteral("<%1>").arg(name).repeated(depth) + inner +
           QStringLiteral("</%1>").arg(name).repeated(depth);
}

} // namespace

// The limits are read from ContentLimits wherever a row sits right at an edge, so those rows move
// with the constants. Depth is measured by the separate markupDepth helper, not by the code under
// test.
class TestBoundedHtml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsWithinTheBoundsStayAsTheyAre_data();
    void textsWithinTheBoundsStayAsTheyAre();
    void deepNestingIsFlattened_data();
    void deepNestingIsFlattened();
    void longTextsAreCutBetweenPieces_data();
    void longTextsAreCutBetweenPieces();
    void theNoticeFollowsAShortenedText();
};

void TestBoundedHtml::textsWithinTheBoundsStayAsTheyAre_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("Расулуллоҳ дедилар");
    QTest::newRow("markup") << QStringLiteral(
        "<p>Бир <b>икки</b> &nbsp; <span style=\"font-size:12px\">уч</span><br>тўрт</p>");
    QTest::newRow("as deep as allowed") << nested(ContentLimits::kMaxDepth, "b", "матн");
    // A br element has no content and nests nothing, so 5,000 in a row must not count as depth.
    QTest::newRow("many void elements") << QStringLiteral("<br>").repeated(5000);
    // The length limit is inclusive: a text of exactly this size is left alone.
    QTest::newRow("exactly the length") << QString(ContentLimits::kMaxTextLength, u'a');
}

void TestBoundedHtml::textsWithinTheBoundsStayAsTheyAre() {
    QFETCH(QString, html);
    const BoundedHtml::Bounded bounded = BoundedHtml::bound(html);
    QCOMPARE(bounded.html, html);
    QVERIFY(!bounded.shortened);
    // With nothing shortened, shown must return the source itself, without a notice.
    QCOMPARE(BoundedHtml::shown(html), html);
}

void TestBoundedHtml::deepNestingIsFlattened_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("10,000 divisions") << nested(10000, "div", "ичида") << "ичида";
    QTest::newRow("50,000 spans") << nested(50000, "span", "матн") << "матн";
    // Nothing closes these tags, so each one opens a level inside the last and the depth grows to
    // 2,000.
    QTest::newRow("unclosed bold") << QStringLiteral("<b>x").repeated(2000) << "x";
    QTest::newRow("mixed with attributes")
        << nested(3000, "span style=\"color:red\"", "a") + nested(3000, "i", "b") << "ab";
}

void TestBoundedHtml::deepNestingIsFlattened() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    // Confirms that the row really is too deep; otherwise the checks below would prove nothing.
    QVERIFY(markupDepth(html) > ContentLimits::kMaxDepth);
    const BoundedHtml::Bounded bounded = BoundedHtml::bound(html);
    QVERIFY2(markupDepth(bounded.html) <= ContentLimits::kMaxDepth,
             qPrintable(QString::number(markupDepth(bounded.html))));
    QVERIFY(bounded.html.size() <= ContentLimits::kMaxTextLength + 64 * ContentLimits::kMaxDepth);
    // The text inside stays; the elements left out leave no closing tags behind.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString inner = bounded.html;
    inner.remove(tags);
    QVERIFY2(inner.startsWith(text.left(1)), qPrintable(inner.left(40)));
    // The full text can be compared only if nothing was cut for length. A shortened result may
    // lack its end, so for it the first character checked above has to do.
    if (!bounded.shortened)
        QCOMPARE(inner, QString(html).remove(tags));
}

void TestBoundedHtml::longTextsAreCutBetweenPieces_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("mustNotEnd");
    const qsizetype max = ContentLimits::kMaxTextLength;
    QTest::newRow("10 MB of text") << QString(10 * 1024 * 1024, u'ҳ') << QString();
    // Ten characters are left before the limit and the opening tag has 25, so the limit falls
    // inside the tag.
    QTest::newRow("a tag across the end")
        << QString(max - 10, u'a') + QStringLiteral("<span style=\"color: red\">b</span>")
        << QStringLiteral("<span");
    // Three characters are left for a reference of six, so a cut exactly at the limit would leave
    // "&nb".
    QTest::newRow("a reference across the end")
        << QString(max - 3, u'a') + QStringLiteral("&nbsp;b") << QStringLiteral("&nb");
    // Each emoji is two UTF-16 units, so this text is twice the limit. A cut at an odd position
    // would split a pair.
    QString pairs;
    for (int i = 0; i < max; ++i)
        pairs += QStringLiteral("😀");
    QTest::newRow("characters of two halves") << pairs << QString();
    QTest::newRow("paragraphs") << QStringLiteral("<p>Бир икки уч</p>").repeated(20000)
                                << QStringLiteral("<p");
    // There is no plain text here at all, just 3,000 characters of opening tags and 7,000,000 of
    // empty pairs. The source must still be reported as shortened.
    QTest::newRow("markup left out for its depth")
        << QStringLiteral("<b>").repeated(1000) + QStringLiteral("<i></i>").repeated(1000000)
        << QString();
}

void TestBoundedHtml::longTextsAreCutBetweenPieces() {
    QFETCH(QString, html);
    QFETCH(QString, mustNotEnd);
    const BoundedHtml::Bounded bounded = BoundedHtml::bound(html);
    QVERIFY(bounded.shortened);
    // The closing tags added after the cut may go past the text limit. Eight characters per level
    // cover the longest one used in these rows, "</span>" with seven.
    QVERIFY(bounded.html.size() <= ContentLimits::kMaxTextLength + 8 * ContentLimits::kMaxDepth);
    QVERIFY(!bounded.html.isEmpty());
    // A high surrogate at the end would be half a character. back() needs a text that is not
    // empty, which the check before it ensures.
    QVERIFY(!bounded.html.back().isHighSurrogate());
    // Nothing is cut in its middle: what the text holds is a start of the source, then the
    // closing tags of what was left open.
    static const QRegularExpression closing(QStringLiteral("(</[A-Za-z0-9]+>)*$"));
    QString start = bounded.html;
    start.remove(closing);
    // An empty string is contained in any text, so without this guard a row with no fragment would
    // have to be an exact prefix of its source.
    if (!mustNotEnd.isEmpty())
        QVERIFY2(!start.contains(mustNotEnd) || html.startsWith(start),
                 qPrintable(start.right(40)));
    QVERIFY(markupDepth(bounded.html) <= ContentLimits::kMaxDepth);
    // Each "</" also holds a "<", so balanced markup has twice as many "<" as "</":
    // <p><b>x</b></p> has 4 and 2. This holds only because no row here uses br or other tags
    // without a closing partner.
    QCOMPARE(bounded.html.count(u'<'), 2 * bounded.html.count(QStringLiteral("</")));
}

void TestBoundedHtml::theNoticeFollowsAShortenedText() {
    // Both tags stay unclosed and the text is over the limit, so the closing tags expected below
    // can only have been added by the shortening.
    const QString html = QStringLiteral("<p><b>") + QString(200000, u'б');
    const QString shown = BoundedHtml::shown(html);
    QVERIFY(shown.endsWith(BoundedHtml::noticeHtml()));
    // The notice stands outside what the text left open.
    QVERIFY(shown.contains(QStringLiteral("</b></p>") + BoundedHtml::noticeHtml()));
    // Passed through a conversion, the text is converted and the notice is not converted again.
    const QString converted =
        BoundedHtml::shown(html, [](const QString &text) { return text.toUpper(); });
    // Upper-casing changes the tags as well as the letters, which shows that the whole bounded
    // text went through the conversion. The notice would no longer match if it had gone through
    // too.
    QVERIFY(converted.startsWith(QStringLiteral("<P><B>ББ")));
    QVERIFY(converted.endsWith(BoundedHtml::noticeHtml()));
    // Without an interface script the notice is in Latin, as written.
    QVERIFY(BoundedHtml::noticeHtml().contains(BoundedHtml::kShortenedNotice.toString()));
}

DUSAR_TEST_MAIN(TestBoundedHtml, QCoreApplication)
#include "test_bounded_html.moc"
