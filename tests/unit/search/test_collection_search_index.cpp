#include "support/test_env.h"

#include "blocs/search/collection_search_index.h"
#include "blocs/search/search_fold.h"
#include "db/hive/hive_text.h"

#include <QTest>

#include <bit>
#include <random>

// The prepared index answers exactly as the plain rule does: the records whose uzContent, in
// lower case with "э" read as "е", contains the needle.
class TestCollectionSearchIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownAnswers_data();
    void knownAnswers();
    void agreesWithTheRuleOnGeneratedTexts_data();
    void agreesWithTheRuleOnGeneratedTexts();
    void withinNarrowsToTheGivenRecords();
    void textsNotYetDecodedStaySo();
    void malformedUtf8IsReadAsTheDecoderReadsIt();
    void moreThan254DistinctUnitsAreMatchedExactly();
    void emptyCollection();
    void needleFoundAtEveryPlace();
    void earlierAnswerGivesWhatAFreshSearchGives_data();
    void earlierAnswerGivesWhatAFreshSearchGives();
    void earlierAnswersOnGeneratedTexts_data();
    void earlierAnswersOnGeneratedTexts();
    void earlierPlaceIsTrusted();
    void followersAreFilledAPieceAtATime();
};

namespace {

HiveHadith record(std::int64_t id, const QString &uz) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, 236);
}

// The records with their Uzbek texts still as UTF-8, as a box file read at opening leaves them.
QList<HiveHadith> pendingRecords(const QList<QByteArray> &utf8Texts) {
    QByteArray all;
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QByteArray &text : utf8Texts) {
        // Long enough to stay pending (short texts are decoded at once).
        spans.append({all.size(), text.size()});
        all += text;
    }
    const auto bytes = std::make_shared<const QByteArray>(all);
    QList<HiveHadith> records;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        auto source = std::make_shared<HiveText::Source>(bytes);
        HiveHadith hadith = record(i + 1, QString());
        hadith.uzContent = HiveText::fromUtf8(source, spans[i].first, spans[i].second);
        records.append(hadith);
    }
    return records;
}

std::vector<int> byRule(const QList<HiveHadith> &records, const QString &needle) {
    std::vector<int> found;
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].uzContent.text().toLower().replace(u'э', u'е').contains(needle))
            found.push_back(i);
    }
    return found;
}

using Positions = std::vector<int>;
using Places = std::vector<std::uint32_t>;

// A record with Arabic texts, written "vowelled|plain".
HiveHadith arabicRecord(std::int64_t id, const QString &texts) {
    const QStringList parts = texts.split(u'|');
    return HiveHadith(id, 1, 1, QString::number(id), parts.value(0), parts.value(1), u"матн"_qs,
                      236);
}

// What the index reads of a record, as the rule folds it: the Uzbek text in lower case with "э"
// as "е"; the Arabic texts without their marks, the plain one after the vowelled one (and one
// unit between them) when it reads differently.
QString foldedText(const HiveHadith &record, CollectionSearchIndex::Texts texts) {
    if (texts == CollectionSearchIndex::Texts::uzbek)
        return record.uzContent.text().toLower().replace(u'э', u'е');
    const QString vowelled = SearchFold::arabicFold(record.arContent.text());
    const QString plain = SearchFold::arabicFold(record.arContentHarakatsiz.text());
    return plain == vowelled || plain.isEmpty() ? vowelled : vowelled + QChar(u'\0') + plain;
}

// The rule with the first places: the records whose folded text holds needle, and where.
CollectionSearchIndex::Matches byRuleWithPlaces(const QList<HiveHadith> &records,
                                                CollectionSearchIndex::Texts texts,
                                                const QString &needle) {
    CollectionSearchIndex::Matches matches;
    for (int i = 0; i < records.size(); ++i) {
        const qsizetype at = foldedText(records[i], texts).indexOf(needle);
        if (at >= 0) {
            matches.records.push_back(i);
            matches.firstAt.push_back(std::uint32_t(at));
        }
    }
    return matches;
}

// The answer to needle narrowed by the answer to earlier, a part of it, as the global search
// asks for it.
CollectionSearchIndex::Matches narrowed(const CollectionSearchIndex &index, const QString &needle,
                                        const CollectionSearchIndex::Matches &earlier,
                                        const QString &earlierNeedle) {
    return index.findMatches(
        needle, &earlier.records,
        {&earlier.records, &earlier.firstAt, std::size_t(needle.indexOf(earlierNeedle))});
}

// The same with what follows the earlier needle, known for the first `known` records of the
// earlier answer (all of them when known is negative): only for a needle that is the earlier
// one with one more unit at its end.
CollectionSearchIndex::Matches narrowedWithFollowers(const CollectionSearchIndex &index,
                                                     const QString &needle,
                                                     const CollectionSearchIndex::Matches &earlier,
                                                     const QString &earlierNeedle, int known) {
    CollectionSearchIndex::Followers followers;
    const bool complete = index.fillFollowers(earlierNeedle, earlier.records, earlier.firstAt,
                                              followers, QDeadlineTimer::Forever);
    if (!complete || followers.perRecord.size() != earlier.records.size()) {
        qWarning() << "followers of" << earlierNeedle << "not filled for every record";
        return {{-1}, {}};
    }
    if (known >= 0 && std::size_t(known) < followers.perRecord.size())
        followers.perRecord.resize(std::size_t(known));
    CollectionSearchIndex::Earlier bound{&earlier.records, &earlier.firstAt, 0, &followers};
    return index.findMatches(needle, &earlier.records, bound);
}

const QStringList &words() {
    static const QStringList list =
        QStringLiteral(
            "Расулуллоҳ соллаллоҳу алайҳи васаллам ДЕДИЛАР Эрта эшик келди бекор Намоз НАМОЗ ўғил "
            "қиз Ҳадис <p> </p> <b>сабр</b> «ният» — 1-боб, 12. ё Ёз Latin Eshik İstanbul 𐐀𐐨 ❤ "
            "&nbsp; ш шукр")
            .split(u' ');
    return list;
}

QString generatedText(std::mt19937 &random, int wordsCount) {
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    QString text;
    for (int i = 0; i < wordsCount; ++i) {
        text += words()[pick(random)];
        text += (i % 7 == 6) ? u'\n' : u' ';
    }
    return text;
}

} // namespace

void TestCollectionSearchIndex::knownAnswers_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<Positions>("expected");
    QTest::newRow("one letter") << u"ҳ"_qs << Positions{0, 2};
    QTest::newRow("capitals folded") << u"намоз"_qs << Positions{1, 3};
    QTest::newRow("э read as е") << u"ерта"_qs << Positions{2, 3};
    QTest::newRow("е found in э text") << u"ешик"_qs << Positions{2};
    QTest::newRow("markup searched as stored") << u"<b>"_qs << Positions{1};
    QTest::newRow("across a tag") << u"</b> в"_qs << Positions{1};
    QTest::newRow("full stop literal") << u"."_qs << Positions{3};
    QTest::newRow("unit no text holds") << u"ф"_qs << Positions{};
    QTest::newRow("pieces present, not together") << u"намозҳ"_qs << Positions{};
    QTest::newRow("does not run into the next text") << u"ҳадис намоз"_qs << Positions{};
    QTest::newRow("whole text") << u"эрта намоз."_qs.replace(u'э', u'е') << Positions{3};
    QTest::newRow("empty needle") << QString() << Positions{0, 1, 2, 3};
}

void TestCollectionSearchIndex::knownAnswers() {
    QFETCH(QString, needle);
    QFETCH(Positions, expected);
    const QList<HiveHadith> records{record(1, u"Расулуллоҳ айтдилар ҳадис"_qs),
                                    record(2, u"<p>НАМОЗ <b>сабр</b> ва шукр</p>"_qs),
                                    record(3, u"Эрта эшик Ҳ"_qs), record(4, u"Эрта намоз."_qs)};
    const auto index = CollectionSearchIndex::build(records);
    QCOMPARE(index->size(), 4);
    QCOMPARE(index->find(needle), expected);
    QCOMPARE(byRule(records, needle), expected);
}

void TestCollectionSearchIndex::agreesWithTheRuleOnGeneratedTexts_data() {
    QTest::addColumn<bool>("pending");
    QTest::newRow("decoded texts") << false;
    QTest::newRow("texts still UTF-8") << true;
}

void TestCollectionSearchIndex::agreesWithTheRuleOnGeneratedTexts() {
    QFETCH(bool, pending);
    std::mt19937 random(20261215u);
    std::uniform_int_distribution<int> length(1, 60);
    QList<HiveHadith> records;
    QList<QByteArray> utf8;
    for (int i = 0; i < 300; ++i) {
        const QString text = generatedText(random, length(random));
        records.append(record(i + 1, text));
        utf8.append(text.toUtf8());
    }
    if (pending)
        records = pendingRecords(utf8);
    const auto index = CollectionSearchIndex::build(records);

    // Needles cut from the texts themselves (found) and from the word list (found or not).
    std::uniform_int_distribution<int> pickRecord(0, 299);
    std::uniform_int_distribution<int> needleLength(1, 12);
    for (int round = 0; round < 400; ++round) {
        QString needle;
        if (round % 2) {
            const QString folded =
                records[pickRecord(random)].uzContent.text().toLower().replace(u'э', u'е');
            const int n = std::min<int>(needleLength(random), int(folded.size()));
            std::uniform_int_distribution<int> from(0, int(folded.size()) - n);
            needle = folded.mid(from(random), n);
        } else {
            needle =
                generatedText(random, 2).toLower().replace(u'э', u'е').left(needleLength(random));
        }
        QCOMPARE(index->find(needle), byRule(records, needle));
    }
}

void TestCollectionSearchIndex::withinNarrowsToTheGivenRecords() {
    const QList<HiveHadith> records{record(1, u"намоз"_qs), record(2, u"намоз вақти"_qs),
                                    record(3, u"рўза"_qs), record(4, u"намоз ўқиди"_qs)};
    const auto index = CollectionSearchIndex::build(records);
    const std::vector<int> within{1, 2};
    QCOMPARE(index->find(u"намоз", &within), (Positions{1}));
    QCOMPARE(index->find(u"", &within), within);
    QCOMPARE(index->find(u"н", &within), (Positions{1}));
}

void TestCollectionSearchIndex::textsNotYetDecodedStaySo() {
    const QList<HiveHadith> records =
        pendingRecords({u"Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар"_qs.toUtf8(),
                        u"Абу Ҳурайра розияллоҳу анҳудан ривоят қилинади"_qs.toUtf8()});
    std::shared_ptr<const QByteArray> keep;
    QVERIFY(!records[0].uzContent.pendingUtf8(keep).isEmpty());
    const auto index = CollectionSearchIndex::build(records);
    QCOMPARE(index->find(u"ҳурайра"), (Positions{1}));
    keep.reset();
    QVERIFY(!records[0].uzContent.pendingUtf8(keep).isEmpty());
    QVERIFY(!records[1].uzContent.pendingUtf8(keep).isEmpty());
    // Once decoded, the text is no longer offered as bytes, and indexes still agree.
    QCOMPARE(records[1].uzContent.text(), u"Абу Ҳурайра розияллоҳу анҳудан ривоят қилинади"_qs);
    keep.reset();
    QVERIFY(records[1].uzContent.pendingUtf8(keep).isEmpty());
    QVERIFY(!keep);
    QCOMPARE(CollectionSearchIndex::build(records)->find(u"ҳурайра"), (Positions{1}));
}

void TestCollectionSearchIndex::malformedUtf8IsReadAsTheDecoderReadsIt() {
    // A cut sequence, a stray continuation byte, an overlong form, an encoded surrogate and a
    // four-byte character, each inside otherwise ordinary text long enough to stay pending.
    const QByteArray prefix = u"Расулуллоҳ соллаллоҳу алайҳи васаллам "_qs.toUtf8();
    const QList<QByteArray> texts{prefix + "\xD0 намоз",           prefix + "\x80НАМОЗ",
                                  prefix + "\xC0\xAF намоз",       prefix + "\xED\xA0\x80 намоз",
                                  prefix + u"𐐀 НАМОЗ"_qs.toUtf8(), prefix + "İ намоз"};
    const QList<HiveHadith> records = pendingRecords(texts);
    const auto index = CollectionSearchIndex::build(records);
    for (const QString &needle : {u"намоз"_qs, u"\uFFFD"_qs, u"\uFFFD намоз"_qs, u"𐐨 намоз"_qs,
                                  u"i\u0307 намоз"_qs, u"васаллам \uFFFDн"_qs})
        QCOMPARE(index->find(needle), byRule(records, needle));
}

void TestCollectionSearchIndex::moreThan254DistinctUnitsAreMatchedExactly() {
    // 400 distinct CJK characters: beyond the 254 coded ones, units share one code, and a match
    // of a needle holding them is checked against the folded text itself.
    QString many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 400; ++c)
        many += QChar(c);
    const QList<HiveHadith> records{record(1, many), record(2, many.mid(300, 50) + u"намоз"_qs),
                                    record(3, QString(QChar(0x4E00 + 399)) + QChar(0x4E00 + 398)),
                                    record(4, QString(QChar(0x4E00 + 398)) + QChar(0x4E00 + 399))};
    const auto index = CollectionSearchIndex::build(records);
    for (const QString &needle : {many.mid(350, 2), QString(QChar(0x4E00 + 399)),
                                  QString(QChar(0x4E00 + 398)) + QChar(0x4E00 + 399),
                                  QString(QChar(0x4E00 + 399)) + QChar(0x4E00 + 398),
                                  many.mid(340, 10) + u"нам"_qs, many.left(5), u"намоз"_qs})
        QCOMPARE(index->find(needle), byRule(records, needle));
    QVERIFY(index->memoryBytes() > 0);
}

void TestCollectionSearchIndex::emptyCollection() {
    const auto index = CollectionSearchIndex::build(QList<HiveHadith>());
    QCOMPARE(index->size(), 0);
    QCOMPARE(index->find(u"намоз"), Positions{});
    QCOMPARE(index->find(u""), Positions{});
}

// Texts of every length around the scan's steps (32 and 16 places at a time, then one by one at
// the text's end), with the needle at each place, or a near miss there (its second, a middle or
// its last letter changed): found exactly where it stands.
void TestCollectionSearchIndex::needleFoundAtEveryPlace() {
    const QString needle = u"намозўқидиқалқон"_qs;
    for (int length = 2; length <= 72; ++length) {
        for (int n = 2; n <= std::min<int>(length, int(needle.size())); ++n) {
            const QString word = needle.left(n);
            QStringList nearMisses;
            for (int changed : {1, n / 2, n - 1}) {
                QString miss = word;
                miss[changed] = u'ж';
                if (!nearMisses.contains(miss))
                    nearMisses.append(miss);
            }
            QList<HiveHadith> records;
            Positions expected;
            for (int at = 0; at + n <= length; ++at) {
                QString text(length, u'а');
                text.replace(at, n, word);
                expected.push_back(int(records.size()));
                records.append(record(records.size() + 1, text));
                for (const QString &miss : nearMisses) {
                    text = QString(length, u'а');
                    text.replace(at, n, miss);
                    records.append(record(records.size() + 1, text));
                }
            }
            const auto index = CollectionSearchIndex::build(records);
            QCOMPARE(index->find(word), expected);
        }
    }
}

// A needle that holds an earlier one is looked for only from where, by the earlier answer's first
// places, it can stand: the records and the first places are those of a fresh search, and of the
// plain rule.
void TestCollectionSearchIndex::earlierAnswerGivesWhatAFreshSearchGives_data() {
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<Positions>("expected");
    const QStringList namoz{
        u"Намоз вақти"_qs,       u"нам"_qs,    u"онамиз ва намоз"_qs, u"рўза"_qs,
        u"намо ва нам намоз"_qs, u"хнамоз"_qs, u"моз намоз"_qs};
    QTest::newRow("one more letter")
        << false << namoz << u"нам"_qs << u"намо"_qs << Positions{0, 2, 4, 5, 6};
    QTest::newRow("word completed")
        << false << namoz << u"намо"_qs << u"намоз"_qs << Positions{0, 2, 4, 5, 6};
    QTest::newRow("match only after an earlier partial match")
        << false << QStringList{u"намо ва намоз"_qs, u"нам намо намоз"_qs, u"намо"_qs} << u"намо"_qs
        << u"намоз"_qs << Positions{0, 1};
    QTest::newRow("needle at the text's start")
        << false << QStringList{u"намоз"_qs, u"намозхон"_qs, u"на"_qs} << u"на"_qs << u"намоз"_qs
        << Positions{0, 1};
    QTest::newRow("needle at the text's end")
        << false << QStringList{u"ва намоз"_qs, u"ва нам"_qs, u"нам ва нам"_qs} << u"нам"_qs
        << u"намоз"_qs << Positions{0};
    QTest::newRow("needle one unit past the end")
        << false << QStringList{u"ва нам"_qs} << u"нам"_qs << u"намо"_qs << Positions{};
    QTest::newRow("overlapping occurrences")
        << false << QStringList{u"аааа"_qs, u"ааа"_qs, u"аа ааа"_qs, u"а а аа"_qs, u"ба аааа"_qs}
        << u"аа"_qs << u"ааа"_qs << Positions{0, 1, 2, 4};
    QTest::newRow("overlapping occurrences, longer")
        << false << QStringList{u"аааа"_qs, u"ааа"_qs, u"аа ааа"_qs, u"ааа аааа"_qs} << u"ааа"_qs
        << u"аааа"_qs << Positions{0, 3};
    QTest::newRow("letter typed in front")
        << false << namoz << u"моз"_qs << u"намоз"_qs << Positions{0, 2, 4, 5, 6};
    QTest::newRow("two letters typed in front")
        << false << QStringList{u"ххнамоз"_qs, u"амоз намоз"_qs, u"моз"_qs} << u"моз"_qs
        << u"намоз"_qs << Positions{0, 1};
    QTest::newRow("word typed in front")
        << false << QStringList{u"ҳурайра абу ҳурайра"_qs, u"Абу Ҳурайра"_qs, u"ҳурайра"_qs}
        << u"ҳурайра"_qs << u"абу ҳурайра"_qs << Positions{0, 1};
    QTest::newRow("letters on both sides")
        << false << QStringList{u"лоҳ оллоҳ"_qs, u"соллаллоҳу"_qs, u"лло"_qs} << u"ло"_qs
        << u"оллоҳ"_qs << Positions{0};
    QTest::newRow("earlier needle twice in the new one")
        << false << QStringList{u"аб абаб"_qs, u"бабаб"_qs, u"абба"_qs} << u"аб"_qs << u"абаб"_qs
        << Positions{0, 1};
    QTest::newRow("Latin letters")
        << false << QStringList{u"Latin latent"_qs, u"a lat"_qs, u"LATIN"_qs} << u"lat"_qs
        << u"lati"_qs << Positions{0, 2};
    QTest::newRow("nothing left") << false << namoz << u"нам"_qs << u"намх"_qs << Positions{};
    QTest::newRow("the added letter follows later than another")
        << false << QStringList{u"наа наб"_qs, u"наб наа"_qs, u"наа"_qs} << u"на"_qs << u"наб"_qs
        << Positions{0, 1};
    QTest::newRow("more letters follow than are kept")
        << false
        << QStringList{u"наа наб нав наг над нае"_qs, u"нае"_qs, u"наа наб нав наг над"_qs,
                       u"наа наб нав наг нае наа"_qs}
        << u"на"_qs << u"нае"_qs << Positions{0, 1, 3};
    QTest::newRow("more letters follow, the added one right after the last kept")
        << false << QStringList{u"ааб аав ааг ааае"_qs, u"аае"_qs, u"ааб аав ааг ааа"_qs}
        << u"аа"_qs << u"аае"_qs << Positions{0, 1};
    // Needles of several words are looked for only where the words join as in the needle.
    QTest::newRow("words joined at the text's start and at its end")
        << false
        << QStringList{u"Абу Ҳурайра айтди"_qs, u"абу сабр ҳадис"_qs, u"ривоят абу ҳ"_qs,
                       u"абу\nҳурайра"_qs}
        << u"абу "_qs << u"абу ҳ"_qs << Positions{0, 2};
    QTest::newRow("a join reaching back past the word before it")
        << false << QStringList{u"бир ўн ким"_qs, u"ўн ким"_qs, u"бир ўн саккиз ким"_qs}
        << u"ўн "_qs << u"р ўн к"_qs << Positions{0};
    QTest::newRow("two joins in one needle")
        << false
        << QStringList{u"ривоят абу ҳурайра"_qs, u"ривоят абу сабр, ривоят ҳ абу ҳ"_qs,
                       u"абу ҳ ривоят абу"_qs}
        << u"абу ҳ"_qs << u"ривоят абу ҳ"_qs << Positions{0};
    // Beyond 254 distinct units the rest share one code: the first coded match may be other
    // units than the needle's.
    QString many = u"аб"_qs;
    for (char16_t c = 0x4E00; c < 0x4E00 + 400; ++c)
        many += QChar(c);
    const QString shared1 = QString(QChar(0x4E00 + 300));
    const QString shared2 = QString(QChar(0x4E00 + 350));
    QTest::newRow("shared codes, a coded match before the needle")
        << false << QStringList{many, shared1 + u"аб"_qs + shared2 + u"аб"_qs, shared1 + u"аб"_qs}
        << shared2 + u"а"_qs << shared2 + u"аб"_qs << Positions{1};
    QTest::newRow("Arabic, one more letter")
        << true << QStringList{u"الصلاة نور|الصلاة نور"_qs, u"الصل|الصل"_qs, u"صلى|صلى"_qs}
        << u"الصل"_qs << u"الصلا"_qs << Positions{0};
    QTest::newRow("Arabic, only in the plain text after a match in the vowelled one")
        << true << QStringList{u"الصَّلَاةُ خير|الصلاة نور"_qs, u"الصلاة نور|"_qs} << u"الصلاة "_qs
        << u"الصلاة ن"_qs << Positions{0, 1};
    QTest::newRow("Arabic, words joined")
        << true << QStringList{u"قال رسول الله|قال رسول الله"_qs, u"رسول الله قال|رسول الله قال"_qs}
        << u"قال"_qs << u"قال ر"_qs << Positions{0};
    QTest::newRow("Arabic, word typed in front")
        << true
        << QStringList{u"نور الصلاة نور|الصلاة نور"_qs, u"الصلاة نور|الصلاة نور"_qs, u"نور|نور"_qs}
        << u"نور"_qs << u"الصلاة نور"_qs << Positions{0, 1};
}

void TestCollectionSearchIndex::earlierAnswerGivesWhatAFreshSearchGives() {
    QFETCH(bool, arabic);
    QFETCH(QStringList, texts);
    QFETCH(QString, earlier);
    QFETCH(QString, needle);
    QFETCH(Positions, expected);
    const auto kind =
        arabic ? CollectionSearchIndex::Texts::arabic : CollectionSearchIndex::Texts::uzbek;
    QList<HiveHadith> records;
    for (const QString &text : texts)
        records.append(arabic ? arabicRecord(records.size() + 1, text)
                              : record(records.size() + 1, text));
    const auto index = CollectionSearchIndex::build(records, kind);
    const auto earlierMatches = index->findMatches(earlier);
    const auto rule = byRuleWithPlaces(records, kind, needle);
    QCOMPARE(rule.records, expected);
    // The earlier answer's places are the rule's, so a wrong bound cannot come from them.
    QCOMPARE(earlierMatches.records, byRuleWithPlaces(records, kind, earlier).records);
    QCOMPARE(earlierMatches.firstAt, byRuleWithPlaces(records, kind, earlier).firstAt);
    const auto fresh = index->findMatches(needle);
    QCOMPARE(fresh.records, rule.records);
    QCOMPARE(fresh.firstAt, rule.firstAt);
    const auto answer = narrowed(*index, needle, earlierMatches, earlier);
    QCOMPARE(answer.records, rule.records);
    QCOMPARE(answer.firstAt, rule.firstAt);
    QCOMPARE(index->find(needle, &earlierMatches.records), rule.records);
    // One more unit at the end: what follows the earlier needle rules records out, whether it is
    // known for every record or only for the first ones.
    if (needle.size() == earlier.size() + 1 && needle.startsWith(earlier)) {
        for (int known : {-1, int(earlierMatches.records.size() / 2)}) {
            const auto followed =
                narrowedWithFollowers(*index, needle, earlierMatches, earlier, known);
            QCOMPARE(followed.records, rule.records);
            QCOMPARE(followed.firstAt, rule.firstAt);
        }
    }
}

// Typing letter by letter (each answer narrowed by the one before) and needles holding an
// earlier one anywhere, on generated texts: the 254-code overflow, surrogates and Latin letters
// included.
void TestCollectionSearchIndex::earlierAnswersOnGeneratedTexts_data() {
    QTest::addColumn<bool>("pending");
    QTest::newRow("decoded texts") << false;
    QTest::newRow("texts still UTF-8") << true;
}

void TestCollectionSearchIndex::earlierAnswersOnGeneratedTexts() {
    QFETCH(bool, pending);
    std::mt19937 random(20261216u);
    std::uniform_int_distribution<int> length(1, 60);
    QList<HiveHadith> records;
    QList<QByteArray> utf8;
    // A few texts beyond the 254 coded units, so that some records are checked exactly.
    QString many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c)
        many += QChar(c);
    for (int i = 0; i < 300; ++i) {
        QString text = generatedText(random, length(random));
        if (i % 50 == 0)
            text += many.mid(i, 20) + generatedText(random, 3);
        records.append(record(i + 1, text));
        utf8.append(text.toUtf8());
    }
    if (pending)
        records = pendingRecords(utf8);
    const auto index = CollectionSearchIndex::build(records);
    const auto kind = CollectionSearchIndex::Texts::uzbek;
    std::uniform_int_distribution<int> pickRecord(0, 299);
    std::uniform_int_distribution<int> needleLength(2, 14);
    for (int round = 0; round < 150; ++round) {
        const QString folded = foldedText(records[pickRecord(random)], kind);
        const int n = std::min<int>(needleLength(random), int(folded.size()));
        if (n < 2)
            continue;
        const int at = std::uniform_int_distribution<int>(0, int(folded.size()) - n)(random);
        QString needle = folded.mid(at, n);
        // Every other needle ends in a letter the text does not continue with.
        if (round % 2)
            needle[n - 1] = u'ҳ';
        // Typed letter by letter.
        CollectionSearchIndex::Matches before = index->findMatches(needle.left(2));
        for (int typed = 3; typed <= n; ++typed) {
            const QString part = needle.left(typed);
            const auto answer = narrowed(*index, part, before, needle.left(typed - 1));
            const auto rule = byRuleWithPlaces(records, kind, part);
            QCOMPARE(answer.records, rule.records);
            QCOMPARE(answer.firstAt, rule.firstAt);
            const int known =
                std::uniform_int_distribution<int>(-1, int(before.records.size()))(random);
            const auto followed =
                narrowedWithFollowers(*index, part, before, needle.left(typed - 1), known);
            QCOMPARE(followed.records, rule.records);
            QCOMPARE(followed.firstAt, rule.firstAt);
            before = answer;
        }
        // An earlier needle from anywhere inside.
        const int from = std::uniform_int_distribution<int>(0, n - 2)(random);
        const int size = std::uniform_int_distribution<int>(2, n - from)(random);
        const QString earlier = needle.mid(from, size);
        const auto answer = narrowed(*index, needle, index->findMatches(earlier), earlier);
        const auto rule = byRuleWithPlaces(records, kind, needle);
        QCOMPARE(answer.records, rule.records);
        QCOMPARE(answer.firstAt, rule.firstAt);
    }
}

// The earlier first places are taken as given: a match before the bound is not looked for. So
// the bound has to allow for where the earlier needle stands in the new one (the rows above with
// letters typed in front fail when it does not).
void TestCollectionSearchIndex::earlierPlaceIsTrusted() {
    const QList<HiveHadith> records{record(1, u"хнамоз"_qs), record(2, u"моз намоз"_qs)};
    const auto index = CollectionSearchIndex::build(records);
    const auto earlier = index->findMatches(u"моз"_qs);
    QCOMPARE(earlier.firstAt, (Places{3, 0}));
    const auto unbounded =
        index->findMatches(u"намоз"_qs, &earlier.records, {&earlier.records, &earlier.firstAt, 0});
    QCOMPARE(unbounded.records, (Positions{1}));
    QCOMPARE(unbounded.firstAt, (Places{4}));
    const auto answer = narrowed(*index, u"намоз"_qs, earlier, u"моз"_qs);
    QCOMPARE(answer.records, (Positions{0, 1}));
    QCOMPARE(answer.firstAt, (Places{1, 4}));
}

// Followers are filled from where the last piece stopped, and only while the deadline allows.
void TestCollectionSearchIndex::followersAreFilledAPieceAtATime() {
    QList<HiveHadith> records;
    for (int i = 0; i < 100; ++i)
        records.append(record(i + 1, i % 2 ? u"намоз ва нам"_qs : u"нам намо намоз"_qs));
    const auto index = CollectionSearchIndex::build(records);
    const auto answer = index->findMatches(u"нам"_qs);
    QCOMPARE(answer.records.size(), std::size_t(100));
    CollectionSearchIndex::Followers followers;
    QVERIFY(!index->fillFollowers(u"нам"_qs, answer.records, answer.firstAt, followers,
                                  QDeadlineTimer(0)));
    QVERIFY(followers.perRecord.size() < answer.records.size());
    QVERIFY(index->fillFollowers(u"нам"_qs, answer.records, answer.firstAt, followers,
                                 QDeadlineTimer::Forever));
    QCOMPARE(followers.perRecord.size(), answer.records.size());
    // Every place counts, also the last one at the text's end, which nothing follows.
    const auto codesIn = [&](std::size_t k) {
        int codes = 0;
        for (std::uint64_t word : followers.perRecord[k].set)
            codes += std::popcount(word);
        return codes;
    };
    // "нам намо намоз": followed by " " and "о"; "намоз ва нам": by "о" only.
    QCOMPARE(codesIn(0), 2);
    QCOMPARE(codesIn(1), 1);
    const CollectionSearchIndex::Earlier bound{&answer.records, &answer.firstAt, 0, &followers};
    QCOMPARE(index->findMatches(u"нам "_qs, &answer.records, bound).records.size(),
             std::size_t(50));
    QCOMPARE(index->findMatches(u"намо"_qs, &answer.records, bound).records.size(),
             std::size_t(100));
}

DUSAR_TEST_MAIN(TestCollectionSearchIndex, QCoreApplication)
#include "test_collection_search_index.moc"
