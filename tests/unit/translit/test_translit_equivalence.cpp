// The fast conversions against the plain rendering of the rules, on generated text.
#include "support/test_env.h"

#include "unit/translit/literal_rules.h"
#include "utils/transliteration/transleyt.h"

#include <QTest>

#include <random>
#include <vector>

namespace {

using Convert = QString (*)(const QString &);

// Pieces that text is made of, grouped so that the characters the rules care about come often.
const std::vector<std::vector<QString>> &pieceGroups() {
    // Built once, on the first call, and then returned by reference. The order of the push_back
    // calls matters, because randomMix assigns its weights by position.
    static const std::vector<std::vector<QString>> groups = [] {
        std::vector<std::vector<QString>> result;
        std::vector<QString> cyrillic;
        // U+0410 to U+044F is the unbroken run from А to я, 64 letters. Letters such as Ё and Ў
        // have codes outside it, so the next loop adds them by name.
        for (char16_t c = 0x0410; c <= 0x044F; ++c)
            cyrillic.push_back(QString(QChar(c)));
        for (const char *c : {"Ё", "ё", "Ў", "ў", "Қ", "қ", "Ғ", "ғ", "Ҳ", "ҳ", "Ѣ", "Ҷ", "Є"})
            cyrillic.push_back(QString::fromUtf8(c));
        result.push_back(cyrillic);

        result.push_back({"й", "Й", "о", "О", "е", "Е", "Ь", "ь", "ц", "Ц", "с", "С",
                          "ҳ", "Ҳ", "ш", "Ш", "я", "Я", "ч", "Ч", "ю", "Ю", "ё", "Ё",
                          "ъ", "Ъ", "ғ", "Ғ", "ў", "Ў", "а", "А", "и", "т"});

        std::vector<QString> latin;
        for (char c = 'A'; c <= 'Z'; ++c) {
            latin.push_back(QString(QChar(c)));
            // Adding the distance between the cases gives the small letter: 'C' is 67, plus 32 is
            // 99, which is 'c'.
            latin.push_back(QString(QChar(c + ('a' - 'A'))));
        }
        result.push_back(latin);

        // Some pieces hold several letters, so that combinations such as "shch" turn up far more
        // often than single random letters would produce them.
        result.push_back({"s",  "S",  "h",  "H",  "c",  "C",  "y",  "Y",    "o",  "O", "g",  "G",
                          "e",  "E",  "u",  "U",  "a",  "A",  "t",  "T",    "q",  "Q", "sh", "ch",
                          "yo", "ye", "Ye", "YO", "Yo", "o'", "g'", "shch", "ts", "Ts"});

        result.push_back({"'", "ʹ", "‘", "ʻ", "`", "ʼ", "’", "\""});

        // Besides whole tags and references there are broken ones, such as "<i", "o>" and "&#;".
        // Both conversions must agree on where markup starts and ends even when it is malformed.
        result.push_back({"<", ">", "<b>", "</b>", "<p class=\"sh\">", "</p>", "<br/>", "&nbsp;",
                          "<i", "o>", "&lt;", "&#1081;", "&#x44F;", "&", ";", "#", "&sh;", "&#;",
                          "&Yo;"});

        // The emoji takes two UTF-16 units, and QString may hold U+0000 in its middle because it
        // stores its length. Both conversions have to carry such characters through alike.
        result.push_back({" ", " ", " ", ",", ".", "\n", "\r", "0", "7", "-", "«", "»", "😀",
                          QString(QChar(0)), QString(QChar(0xFFFF)), "\t", "!"});
        return result;
    }();
    return groups;
}

// Joins up to the given number of pieces, each drawn in two steps: first a group by weight, then
// one of its entries with equal chance. Zero pieces give an empty text. The same generator state
// gives the same text again.
QString randomMix(std::mt19937 &random, int pieces) {
    const auto &groups = pieceGroups();
    // Weights per group: Cyrillic, Cyrillic of the rules, Latin, Latin of the rules, marks,
    // markup, the rest.
    std::discrete_distribution<int> group({4, 5, 3, 6, 3, 1, 3});
    QString text;
    for (int i = 0; i < pieces; ++i) {
        const auto &pieces = groups[std::size_t(group(random))];
        // Both bounds of the distribution are inclusive, hence the size minus one. A group must
        // not be empty, or the unsigned subtraction would wrap around.
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    return text;
}

const QStringList &uzbekWords() {
    static const QStringList words =
        QString::fromUtf8(
            "ҳадис китоб боб Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар айтди ривоят қилинади "
            "Абу Ҳурайра розияллоҳу анҳу Оиша онамиз Умар ибн Хаттоб намоз рўза закот ҳаж иймон "
            "Ислом мусулмон одам киши ўғил қиз ота она ер осмон сув нон уй йўл кеча кундуз эрта "
            "кечқурун бугун эртага ҳаммаси бирор ҳеч нарса яхши ёмон ҳақида учун билан кейин олдин "
            "юрди келди кетди кўрди эшитди сўради жавоб берди Пайғамбар саҳобалар тобеинлар Маккa "
            "Мадина масжид қибла қуръон Қуръон маъно таъбир шаръий мўъжиза ғазот еган ёзди ёш "
            "Ўзбекистон Тошкент Европа цирк ацетон концерт Исҳоқ Исмоил Яҳё Юсуф ЕР ЮЛДУЗ ШАҲАР "
            "ЁШ ЯНА ЧАҚИРДИ БОБ ҲАДИС МУҚАДДИМА эътибор мазҳаб аҳли илм ҳикмат сабр шукр дуо зикр "
            "Ражаб Шаъбон Рамазон ҳижрий йил ой ҳафта соат дақиқа бир икки уч тўрт беш олти етти")
            .split(u' ', Qt::SkipEmptyParts);
    return words;
}

// A paragraph of Uzbek Cyrillic with the markup that the book texts carry.
QString uzbekParagraph(std::mt19937 &random) {
    // The two lists are paired by position, and one index later picks from both. A new opening tag
    // needs its partner at the same place in the second list, even if that is empty, as for
    // "<br/>".
    static const QStringList open = {"<p>", "<b>", "<i>", "<span class=\"roviy\">", "<br/>"};
    static const QStringList close = {"</p>", "</b>", "</i>", "</span>", ""};
    // Each entry is equally likely, so repeating the plain space makes ordinary word gaps more
    // frequent than any other mark.
    static const QStringList punctuation = {" ",  " ",  " ",  " ",  ", ", ". ", ": ",   " – ",
                                            "! ", "? ", " «", "» ", " (", ") ", " 12 ", "\n"};
    const QStringList &words = uzbekWords();
    std::uniform_int_distribution<int> count(3, 40);
    std::uniform_int_distribution<qsizetype> word(0, words.size() - 1);
    std::uniform_int_distribution<qsizetype> mark(0, punctuation.size() - 1);
    std::uniform_int_distribution<qsizetype> tag(0, open.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);

    QString text;
    const qsizetype wrap = tag(random);
    text += open[wrap];
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
        QString w = words[word(random)];
        // About 5 words in 100 become all capitals, because the case of neighbouring letters can
        // change the result (Е gives "Ye" or "YE"). Otherwise the first word always gets a
        // capital, and later words do in 10 of 100 fresh draws.
        if (percent(random) < 5)
            w = w.toUpper();
        else if (i == 0 || percent(random) < 10)
            w = w.left(1).toUpper() + w.mid(1);
        text += w;
        text += punctuation[mark(random)];
    }
    text += close[wrap];
    return text;
}

// The same paragraph in Latin, with the o/g marks written in the several ways people type them.
QString latinParagraph(std::mt19937 &random, const QString &cyrillic) {
    static const QList<QChar> marks = {QChar(0x02BB), QChar(0x2018), QChar(0x0027),
                                       QChar(0x0060), QChar(0x02B9), QChar(0x2019)};
    // The plain rules produce the Latin text, not the fast code under test, so an error in the
    // fast code cannot shape its own input.
    QString latin = LiteralRules::toLatin(cyrillic);
    std::uniform_int_distribution<qsizetype> pick(0, marks.size() - 1);
    // The loop variable is a reference, so marks are replaced in place. U+02BB is itself among the
    // six choices, so some marks stay as they were.
    for (QChar &c : latin) {
        if (c == QChar(0x02BB))
            c = marks[pick(random)];
    }
    return latin;
}

QString describe(const QString &text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return out;
}

// Drops characters while the two still disagree, to make a failure readable.
QString shrink(QString text, Convert fast, Convert literal) {
    // Each success removes one character and restarts from the front, so the loop must end. The
    // result is a text from which no single character can go without the two agreeing again. If
    // only "ab" makes them differ, "xaby" becomes "aby" and then "ab".
    bool smaller = true;
    while (smaller) {
        smaller = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            QString candidate = text;
            candidate.remove(i, 1);
            if (fast(candidate) != literal(candidate)) {
                text = candidate;
                smaller = true;
                break;
            }
        }
    }
    return text;
}

// Returns a bool instead of using QVERIFY, because that macro would leave only this helper and the
// caller's loop would go on. The direction serves only as a label in the message.
bool agree(const QString &text, Convert fast, Convert literal, const char *direction) {
    const QString expected = literal(text);
    const QString actual = fast(text);
    if (actual == expected)
        return true;
    // Shrinking repeats both conversions many times over, so it is done only after a mismatch.
    const QString small = shrink(text, fast, literal);
    qWarning().noquote() << direction << "differs on" << describe(small)
                         << "fast:" << describe(fast(small))
                         << "rules:" << describe(literal(small));
    return false;
}

// Counted in UTF-16 units, as QString::size gives them. The loops stop at the first text that
// reaches this total, so they run slightly past it.
constexpr qsizetype enough = 1'000'000;

} // namespace

class TestTranslitEquivalence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomText_data();
    void randomText();
    void uzbekText_data();
    void uzbekText();
};

// Each row has its own fixed seed, so a failing row fails on the same text again. The length limit
// counts pieces, not characters: one piece such as the opening p tag with its class is already 14
// characters long.
void TestTranslitEquivalence::randomText_data() {
    QTest::addColumn<bool>("latin");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("longest");
    QTest::newRow("to latin, short texts") << true << 1 << 12;
    QTest::newRow("to latin, long texts") << true << 2 << 400;
    QTest::newRow("to cyrillic, short texts") << false << 3 << 12;
    QTest::newRow("to cyrillic, long texts") << false << 4 << 400;
}

void TestTranslitEquivalence::randomText() {
    QFETCH(bool, latin);
    QFETCH(int, seed);
    QFETCH(int, longest);
    // The fast function and its plain counterpart must be chosen by the same flag, or the test
    // would compare opposite directions.
    const Convert fast = latin ? &Transleyt::toLatin : &Transleyt::toCyrilic;
    const Convert literal = latin ? &LiteralRules::toLatin : &LiteralRules::toCyrilic;
    std::mt19937 random{std::uint32_t(seed)};
    // Zero is allowed, so empty texts are compared too. They add nothing to the total, but the
    // other draws still bring the loop to its end.
    std::uniform_int_distribution<int> pieces(0, longest);
    qsizetype total = 0;
    qsizetype texts = 0;
    while (total < enough) {
        const QString text = randomMix(random, pieces(random));
        QVERIFY(agree(text, fast, literal, latin ? "toLatin" : "toCyrilic"));
        total += text.size();
        ++texts;
    }
    qDebug() << texts << "texts," << total << "characters";
}

void TestTranslitEquivalence::uzbekText_data() {
    QTest::addColumn<bool>("latin");
    QTest::newRow("to latin") << true;
    QTest::newRow("to cyrillic") << false;
}

void TestTranslitEquivalence::uzbekText() {
    QFETCH(bool, latin);
    std::mt19937 random(latin ? 11u : 12u);
    qsizetype total = 0;
    while (total < enough) {
        // Both calls draw from one generator, so their order is part of what makes a run
        // repeatable. Swapping them or adding a draw changes every later text.
        const QString cyrillic = uzbekParagraph(random);
        const QString latinText = latinParagraph(random, cyrillic);
        if (latin) {
            // Book text as it is stored, and Latin interface text that passes through as well.
            QVERIFY(agree(cyrillic, &Transleyt::toLatin, &LiteralRules::toLatin, "toLatin"));
            QVERIFY(agree(latinText, &Transleyt::toLatin, &LiteralRules::toLatin, "toLatin"));
        } else {
            // Here the Latin paragraph is the real input, with its varied marks, and the Cyrillic
            // one checks text already in the target script.
            QVERIFY(agree(latinText, &Transleyt::toCyrilic, &LiteralRules::toCyrilic, "toCyrilic"));
            QVERIFY(agree(cyrillic, &Transleyt::toCyrilic, &LiteralRules::toCyrilic, "toCyrilic"));
        }
        total += cyrillic.size() + latinText.size();
    }
}

DUSAR_TEST_MAIN(TestTranslitEquivalence, QCoreApplication)
#include "test_translit_equivalence.moc"
