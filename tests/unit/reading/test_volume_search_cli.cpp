/*
 * Checks the command-line program's volume search through its exit code, its output and its error
 * text. One small fixture volume, written once into a temporary folder, is searched against
 * literal answers. A second volume is made by the program itself, read back through
 * DbHelperDesktop and scanned here with a plain loop, and the program must print what that scan
 * finds. The bad-use rows need no volume at all: they expect an empty output, some error text and
 * a particular exit code.
 */
#include "support/cli_process.h"
#include "support/test_env.h"

#include "reading_fixture.h"

#include "blocs/search/volume_search_index.h"
#include "db/db_helper_desktop.h"
#include "utils/transliteration/transleyt.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace reading_fixture;

namespace {
QString cli() {
    return test_cli::program();
}

// Builds one expected output line by looking up the id at each position. With ids 10, 20, 30 and
// positions 0 and 2 the line is "kitaabs: 10 30"; with no positions it is "kitaabs:" with no space
// after the colon.
template <typename Record>
QString idLine(const char *label, const QList<Record> &all, const std::vector<int> &positions) {
    QString line = QString::fromLatin1(label) + u':';
    for (int i : positions)
        line += u' ' + QString::number(all[i].id);
    return line;
}
} // namespace

class TestVolumeSearchCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void knownAnswers_data();
    void knownAnswers();
    void generatedVolumeAgreesWithTheRule();
    void badUse_data();
    void badUse();

private:
    QTemporaryDir _folder;
};

void TestVolumeSearchCli::initTestCase() {
    QVERIFY(QFile::exists(cli()));
    writeVolume(_folder.filePath("fixture.db"));
}

void TestVolumeSearchCli::knownAnswers_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Latin q") << "q"
                             << "kitaabs: 10 20\nbaabs: 101 201\nhadiths: 1002 2001\n";
    QTest::newRow("Cyrillic capitals") << u"НАМОЗ"_qs << "kitaabs: 30\nbaabs: 301\nhadiths: 3001\n";
    QTest::newRow("Arabic") << u"الله"_qs << "kitaabs: 10\nbaabs: 101\nhadiths: 1002\n";
    QTest::newRow("nothing") << "zzzz"
                             << "kitaabs:\nbaabs:\nhadiths:\n";
    // An empty argument is a valid query that shows everything, unlike a missing argument, which
    // badUse expects to end with code 2.
    QTest::newRow("empty query") << ""
                                 << "kitaabs: 10 20 30\nbaabs: 101 102 201 301\n"
                                    "hadiths: 1001 1002 1003 1004 1005 2001 3001 3002\n";
}

void TestVolumeSearchCli::knownAnswers() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const test_cli::TextRun result =
        test_cli::runText({"volume", "search", _folder.filePath("fixture.db"), query});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.out, expected);
}

void TestVolumeSearchCli::generatedVolumeAgreesWithTheRule() {
    const QString path = _folder.filePath("generated.db");
    const test_cli::TextRun made = test_cli::runText(
        {"make-volume", "--out", path, "--seed", "21", "--kitaabs", "4", "--hadiths", "80"});
    QVERIFY2(made.code == 0, qPrintable(made.err));

    DbHelperDesktop::openVolumeFile(path);
    // The getters take no path, so the file has to be opened before they are called.
    const QList<KitaabModel> kitaabs = DbHelperDesktop::getkitab();
    const QList<KalvoraBaabModel> baabs = DbHelperDesktop::getSections();
    const QList<HadithModel> hadiths = DbHelperDesktop::getHadisList();
    for (const QString &query : {u"rasululloh"_qs, u"ҳадис"_qs, u"Sh"_qs, u"حدثنا"_qs}) {
        // The expected lines from the rule itself.
        std::vector<int> hadithPositions;
        // The order matters: the conversion to Cyrillic comes first, then lower case, then э
        // becomes е. The Uzbek text gets the same last two steps below, so either letter finds the
        // other. The Arabic fields are searched with the query as typed.
        const QString needle = Transleyt::toCyrilic(query).toLower().replace(u'э', u'е');
        QSet<qint64> kitaabIds;
        QSet<qint64> baabIds;
        for (int h = 0; h < hadiths.size(); ++h) {
            if (hadiths[h].arContentHarakatsiz.contains(query) ||
                hadiths[h].arContent.contains(query) ||
                hadiths[h].uzContent.toLower().replace(u'э', u'е').contains(needle)) {
                hadithPositions.push_back(h);
                // A hadith without a kitaab still counts as a hit and still brings in its baab.
                if (hadiths[h].idKitaab)
                    kitaabIds.insert(*hadiths[h].idKitaab);
                baabIds.insert(hadiths[h].idBaab);
            }
        }
        std::vector<int> kitaabPositions;
        // Walking the list rather than the set of ids keeps the stored order, which the printed
        // line must follow.
        for (int k = 0; k < kitaabs.size(); ++k)
            if (kitaabIds.contains(kitaabs[k].id))
                kitaabPositions.push_back(k);
        std::vector<int> baabPositions;
        for (int b = 0; b < baabs.size(); ++b)
            if (baabIds.contains(baabs[b].id))
                baabPositions.push_back(b);
        // A query that finds nothing would compare three bare labels and prove little, so each of
        // the four must hit.
        QVERIFY2(!hadithPositions.empty(), qPrintable(query));

        const test_cli::TextRun result = test_cli::runText({"volume", "search", path, query});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, idLine("kitaabs", kitaabs, kitaabPositions) + u'\n' +
                                 idLine("baabs", baabs, baabPositions) + u'\n' +
                                 idLine("hadiths", hadiths, hadithPositions) + u'\n');
    }
}

void TestVolumeSearchCli::badUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // No x.db is made here, so code 2 instead of 1 shows that the number of arguments is judged
    // before the file is looked for.
    QTest::newRow("no query") << QStringList{"volume", "search", "x.db"} << 2;
    QTest::newRow("too many") << QStringList{"volume", "search", "x.db", "a", "b"} << 2;
    QTest::newRow("missing file") << QStringList{"volume", "search", "/nonexistent/v.db", "a"} << 1;
}

void TestVolumeSearchCli::badUse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const test_cli::TextRun result = test_cli::runText(arguments);
    QCOMPARE(result.code, exitCode);
    QVERIFY(result.out.isEmpty());
    QVERIFY(!result.err.isEmpty());
}

DUSAR_TEST_MAIN(TestVolumeSearchCli, QCoreApplication)
#include "test_volume_search_cli.moc"
