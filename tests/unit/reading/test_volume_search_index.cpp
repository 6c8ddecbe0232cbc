// The prepared search against the rule applied literally, on generated volumes: every answer,
// in every order of queries (the prepared search reuses earlier answers), must be the rule's.
#include "support/test_env.h"

#include "blocs/search/volume_search_index.h"
#include "db/db_helper_desktop.h"
#include "sample_volume.h"
#include "utils/transliteration/transleyt.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The lists as the database returns them. Search results are positions in these lists, not ids, so
// the lists must keep their order between building an index and comparing its answers.
struct Volume {
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
    // The Uzbek text of the hadith at the same position, in lower case and with э turned into е.
    // It must have one entry for each hadith, because the reference search reads it by the
    // hadith's position.
    std::vector<QString> uzLower;
};

// The rule, word for word.
VolumeSearchResult reference(const Volume &volume, const QString &query) {
    // The hadiths are collected first, since a kitaab or baab is shown when at least one hadith
    // found belongs to it.
    VolumeSearchResult result;
    const QString needle = Transleyt::toCyrilic(query).toLower().replace(u'э', u'е');
    for (int h = 0; h < volume.hadiths.size(); ++h) {
        const HadithModel &hadith = volume.hadiths[h];
        if (query.isEmpty() || hadith.arContentHarakatsiz.contains(query) ||
            hadith.arContent.contains(query) || volume.uzLower[std::size_t(h)].contains(needle))
            result.hadiths.push_back(h);
    }
    for (int k = 0; k < volume.kitaabs.size(); ++k) {
        // Without the test for an empty query, a kitaab that holds no hadith would be missing from
        // the full list.
        const bool shown = query.isEmpty() ||
                           std::any_of(result.hadiths.begin(), result.hadiths.end(), [&](int h) {
                               // idKitaab is optional, and an optional without a value equals no
                               // id, so such a hadith brings in no kitaab.
                               return volume.hadiths[h].idKitaab == volume.kitaabs[k].id;
                           });
        if (shown)
            result.kitaabs.push_back(k);
    }
    for (int b = 0; b < volume.baabs.size(); ++b) {
        const bool shown = query.isEmpty() ||
                           std::any_of(result.hadiths.begin(), result.hadiths.end(), [&](int h) {
                               return volume.hadiths[h].idBaab == volume.baabs[b].id;
                           });
        if (shown)
            result.baabs.push_back(b);
    }
    return result;
}

Volume generated(const QString &folder, std::uint64_t seed, int kitaabs, int hadiths) {
    // The seed in the file name keeps volumes with different seeds apart in the shared folder.
    const QString path = folder + QStringLiteral("/volume_%1.db").arg(seed);
    VolumeOptions options;
    options.seed = seed;
    options.kitaabs = kitaabs;
    options.hadiths = hadiths;
    // This function returns a value, so the QVERIFY macros, which return nothing on failure, can't
    // be used here; qFatal ends the run instead.
    QString error;
    if (!generateVolume(path, options, &error))
        qFatal("cannot generate a volume: %s", qPrintable(error));
    DbHelperDesktop::openVolumeFile(path);
    Volume volume{DbHelperDesktop::getkitab(),
                  DbHelperDesktop::getSections(),
                  DbHelperDesktop::getHadisList(),
                  {}};
    // Prepared once, because the reference search goes through every text again for each query.
    for (const HadithModel &hadith : volume.hadiths)
        volume.uzLower.push_back(hadith.uzContent.toLower().replace(u'э', u'е'));
    return volume;
}

// Cuts a random piece of the text. The upper bound of bounded is exclusive, hence both additions
// of 1: for 10 characters and limits 2 and 14 the length is drawn from 2 to 10, and a length of 4
// allows starts from 0 to 6.
QString pieceOf(const QString &text, QRandomGenerator &random, int minLength, int maxLength) {
    // A text below the minimum is returned whole, so an empty text becomes an empty query. This
    // also keeps the range given to bounded from being empty.
    if (text.size() < minLength)
        return text;
    const int length =
        int(random.bounded(minLength, std::min<int>(maxLength, int(text.size())) + 1));
    const int start = int(random.bounded(int(text.size()) - length + 1));
    return text.mid(start, length);
}

// Queries of every kind a reader may type: single characters of both scripts, pieces of the
// stored texts as they are, in Latin (through the Cyrillic conversion), in capitals, pieces of
// the Arabic texts, markup, and text found nowhere.
QStringList queries(const Volume &volume, std::uint64_t seed) {
    // The list grows to 863 queries: 52 Latin letters, 64 Cyrillic ones, 27 fixed strings, and 6
    // pieces from each of 120 draws.
    QStringList out;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        out << QString(QChar(c)) << QString(QChar(c)).toUpper();
    // The range from а to я leaves out ё, ў, қ, ғ and ҳ, which have code points of their own
    // outside it and so stand among the fixed strings below.
    for (char16_t c = u'а'; c <= u'я'; ++c)
        out << QString(QChar(c)) << QString(QChar(c)).toUpper();
    for (const char16_t *extra :
         {u"ў",   u"Қ",  u"ғ",    u"ҳ",  u"ё",  u"0",  u"1",     u" ",   u".",
          u"<",   u">",  u"'",    u"o'", u"g'", u"sh", u"ch",    u"ye",  u"yo",
          u"<b>", u"b>", u"</p>", u"«",  u"ъ",  u"ь",  u"xyzzy", u"qqq", u"شش"})
        out << QString::fromUtf16(extra);
    // Seeded from the argument, so a failing query comes up again on the next run.
    QRandomGenerator random{quint32(seed)};
    for (int i = 0; i < 120; ++i) {
        // Hadiths may be drawn more than once, and the volume must hold at least one.
        const HadithModel &hadith = volume.hadiths[int(random.bounded(int(volume.hadiths.size())))];
        const QString uz = pieceOf(hadith.uzContent, random, 2, 14);
        out << uz << uz.toUpper() << Transleyt::toLatin(uz) << Transleyt::toLatin(uz).toUpper();
        out << pieceOf(hadith.arContent, random, 1, 10)
            << pieceOf(hadith.arContentHarakatsiz, random, 1, 10);
    }
    return out;
}

// Asks the index and the reference and compares all three lists of positions. By default QFAIL
// leaves only this function, so the caller goes on with its next query and one run can report
// several. When both counts in the message are equal, the difference lies in which hadiths were
// found, or in the kitaabs or baabs.
void compare(VolumeSearchIndex &index, const Volume &volume, const QString &query) {
    const VolumeSearchResult expected = reference(volume, query);
    const VolumeSearchResult actual = index.filter(query);
    if (actual.hadiths != expected.hadiths || actual.kitaabs != expected.kitaabs ||
        actual.baabs != expected.baabs)
        QFAIL(qPrintable(QStringLiteral("query \"%1\": %2 hadiths, expected %3")
                             .arg(query)
                             .arg(actual.hadiths.size())
                             .arg(expected.hadiths.size())));
}

} // namespace

class TestVolumeSearchIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyQueryOnItsOwn_data();
    void everyQueryOnItsOwn();
    void typingAndDeletingLetterByLetter_data();
    void typingAndDeletingLetterByLetter();
    void needleThatDoesNotGrowWithTheQuery();
    void duplicateIdsAndEmptyLists();

private:
    QTemporaryDir _folder;
    std::vector<Volume> _volumes;
};

void TestVolumeSearchIndex::initTestCase() {
    QVERIFY(_folder.isValid());
    // The data rows name these volumes by position: 0 is seed 11 and 1 is seed 12.
    _volumes.push_back(generated(_folder.path(), 11, 6, 300));
    _volumes.push_back(generated(_folder.path(), 12, 3, 120));
}

void TestVolumeSearchIndex::everyQueryOnItsOwn_data() {
    QTest::addColumn<int>("volume");
    QTest::newRow("seed 11") << 0;
    QTest::newRow("seed 12") << 1;
}

void TestVolumeSearchIndex::everyQueryOnItsOwn() {
    QFETCH(int, volume);
    const Volume &v = _volumes[std::size_t(volume)];
    // One index for all queries, in an order unrelated to typing; now and then a fresh one,
    // which has no earlier answers at all.
    VolumeSearchIndex shared(v.kitaabs, v.baabs, v.hadiths);
    int found = 0;
    int asked = 0;
    for (const QString &query : queries(v, 100 + std::uint64_t(volume))) {
        compare(shared, v, query);
        // Puts the same query to the index a second time in a row, so a repeated question is
        // exercised too.
        found += shared.filter(query).hadiths.empty() ? 0 : 1;
        // With 863 queries this makes 34 fresh indexes, enough to tell a wrong search from a
        // wrongly reused answer without building one for each query.
        if (++asked % 25 == 0) {
            VolumeSearchIndex fresh(v.kitaabs, v.baabs, v.hadiths);
            compare(fresh, v, query);
        }
    }
    // The queries must exercise both outcomes.
    QVERIFY(found > 100);
    // After all the narrower queries the empty one must bring the whole volume back.
    compare(shared, v, QString());
}

void TestVolumeSearchIndex::typingAndDeletingLetterByLetter_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Latin") << QStringList{"rasululloh",        "namoz o'qinglar", "Abu Hurayra",
                                          "sallallohu alayhi", "shukr",           "yer"};
    QTest::newRow("Cyrillic") << QStringList{u"расулуллоҳ"_qs, u"Намоз"_qs, u"ҲАДИС"_qs,
                                             u"соллаллоҳу алайҳи"_qs};
    QTest::newRow("Arabic") << QStringList{u"حدثنا"_qs, u"عَنْ"_qs, u"قال رسول الله"_qs};
}

void TestVolumeSearchIndex::typingAndDeletingLetterByLetter() {
    QFETCH(QStringList, words);
    const Volume &v = _volumes[0];
    VolumeSearchIndex index(v.kitaabs, v.baabs, v.hadiths);
    for (const QString &word : words) {
        // For "yer" the queries are y, ye, yer, then ye, y and the empty one. The same index
        // serves all the words, so each word starts from the answers left by the one before.
        for (int n = 1; n <= word.size(); ++n)
            compare(index, v, word.left(n));
        for (int n = int(word.size()) - 1; n >= 0; --n)
            compare(index, v, word.left(n));
    }
}

void TestVolumeSearchIndex::needleThatDoesNotGrowWithTheQuery() {
    // "s" is "с", but "sh" is "ш": the longer query's needle does not contain the shorter one's,
    // so the answer for "s" must not limit the one for "sh". Likewise "y" (й) and "ya" (я).
    const Volume &v = _volumes[0];
    VolumeSearchIndex index(v.kitaabs, v.baabs, v.hadiths);
    // Each shorter query stands directly before the longer ones that start with it, which is when
    // a reused answer could wrongly narrow the next.
    for (const char *query : {"s", "sh", "shu", "y", "ya", "yo", "o", "o'", "g", "g'", "t", "ts"})
        compare(index, v, query);
    // Guards the pairs above: had "sh" no hits, a wrongly empty answer for it would go unnoticed.
    QVERIFY(!index.filter("sh").hadiths.empty());
}

// Builds by hand what a generated volume isn't relied on to contain: two kitaabs with one id, a
// hadith without a kitaab, and an index over no lists at all.
void TestVolumeSearchIndex::duplicateIdsAndEmptyLists() {
    Volume v;
    KitaabModel first;
    first.id = 5;
    KitaabModel twin = first;
    twin.kitaabNumber = 2;
    KitaabModel other;
    other.id = 6;
    // The twins stand at positions 0 and 2 with another kitaab between them, so a lookup that
    // stops at the first match for an id would lose position 2.
    v.kitaabs = {first, other, twin};
    KalvoraBaabModel baab;
    baab.id = 0;
    v.baabs = {baab};
    HadithModel hadith;
    hadith.id = 1;
    hadith.idKitaab = 5;
    hadith.uzContent = u"Ҳадис"_qs;
    HadithModel unkinded = hadith;
    unkinded.id = 2;
    // Only this hadith contains бош, so the query "bosh" has to show a hadith and the baab but no
    // kitaab.
    unkinded.idKitaab.reset();
    unkinded.uzContent = u"бошқа"_qs;
    v.hadiths = {hadith, unkinded};
    // These hadiths don't come from generated(), so the prepared texts that the reference search
    // reads must be filled in here, in the same order.
    for (const HadithModel &h : v.hadiths)
        v.uzLower.push_back(h.uzContent.toLower().replace(u'э', u'е'));

    VolumeSearchIndex index(v.kitaabs, v.baabs, v.hadiths);
    // Both kitaabs with the id 5 pass; a baab with the id 0 gathers the hadiths of no baab.
    QCOMPARE(index.filter("hadis").kitaabs, (std::vector<int>{0, 2}));
    QCOMPARE(index.filter("hadis").baabs, (std::vector<int>{0}));
    for (const char *query : {"hadis", "bosh", "x", ""})
        compare(index, v, query);

    // An index made without lists must answer both kinds of query with nothing, including the
    // empty query that otherwise shows everything.
    VolumeSearchIndex empty;
    QVERIFY(empty.filter("a").hadiths.empty());
    QVERIFY(empty.filter("").kitaabs.empty());
}

DUSAR_TEST_MAIN(TestVolumeSearchIndex, QCoreApplication)
#include "test_volume_search_index.moc"
