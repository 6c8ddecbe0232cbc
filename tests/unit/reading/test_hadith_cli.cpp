// `dusarkalvora-cli hadith` run as a program: it prints exactly the text the reader's copy gives.
#include "support/cli_process.h"
#include "support/test_env.h"

#include "reading_fixture.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "db/db_helper_desktop.h"

#include <QTemporaryDir>
#include <QTest>

using namespace reading_fixture;

// Runs the real program in a process of its own and checks its exit code, output and error text.
// The tests share one folder holding a single volume, written once before the first of them.
class TestHadithCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTheCopiedText_data();
    void printsTheCopiedText();
    void failures_data();
    void failures();

private:
    // Deletes the folder and the volume in it when the test object is destroyed, so it must be a
    // member and not a local of initTestCase().
    QTemporaryDir _folder;
};

void TestHadithCli::initTestCase() {
    // If the program has not been built, this fails here and Qt Test skips the remaining tests,
    // instead of each failing on its own.
    QVERIFY(QFile::exists(test_cli::program()));
    // The file is named after the volume id: the tests pass only the folder and "236", and the
    // program finds the volume from these.
    writeVolume(_folder.filePath(QStringLiteral("236.db")));
}

void TestHadithCli::printsTheCopiedText_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("latin");
    QTest::addColumn<QString>("uzbek");
    QTest::addColumn<QString>("reference");
    // No --script option at all must give the same script as "latin" in the next row.
    QTest::newRow("latin by default") << QStringList{} << "3" << true << "Sabr va shukr."
                                      << "Sahihul Sarvona, 1-kitob (Iymon kitobi), 2-bob, 3-hadis";
    QTest::newRow("latin") << QStringList{"--script", "latin"} << "1" << true << "Hayo iymondandir."
                           << "Sahihul Sarvona, 1-kitob (Iymon kitobi), 1-bob, 1-hadis";
    QTest::newRow("cyrillic") << QStringList{"--script", "cyrillic"} << "3" << false
                              << "Сабр ва шукр."
                              << "Саҳиҳул Сарвона, 1-китоб (Иймон китоби), 2-боб, 3-ҳадис";
    QTest::newRow("last hadith, cyrillic")
        << QStringList{"--script", "cyrillic"} << "8" << false << "Эрта турган."
        << "Саҳиҳул Сарвона, 3-китоб (Намоз китоби), 1-боб, 8-ҳадис";
    // This hadith hangs on the kitaab directly, so its reference goes from the kitaab straight to
    // the hadith with no "bob" part.
    QTest::newRow("a kitaab's own hadith")
        << QStringList{} << "4" << true << QString::fromUtf8("Kitobning o\u02BBz hadisi.")
        << "Sahihul Sarvona, 1-kitob (Iymon kitobi), 4-hadis";
}

void TestHadithCli::printsTheCopiedText() {
    QFETCH(QStringList, options);
    QFETCH(QString, number);
    QFETCH(bool, latin);
    QFETCH(QString, uzbek);
    QFETCH(QString, reference);
    const test_cli::Run run = test_cli::run(QStringList{"hadith"} + options +
                                            QStringList{"--dir", _folder.path(), "236", number});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromUtf8(run.out);
    // Drops the final line break, then splits at blank lines into the Arabic text, the Uzbek text
    // and the reference. The Arabic block is covered by the comparison of the whole output at the
    // end.
    const QStringList blocks = out.chopped(1).split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), 3);
    QCOMPARE(blocks[1], uzbek);
    QCOMPARE(blocks[2], reference);

    // The same as the reader's copy of that hadith.
    DbHelperDesktop::openVolumeFile(_folder.filePath(QStringLiteral("236.db")));
    const QList<HadithModel> hadiths = DbHelperDesktop::getHadisList();
    const int index = HadithNumber::indexOf(hadiths, number.toLongLong());
    QVERIFY(index >= 0);
    // Gathers the source by hand from the same volume file, so the program's output is compared
    // with what build() gives for the same data.
    HadithCopyText::Source source;
    source.hadith = hadiths[index];
    source.volumeId = 236;
    for (const KalvoraBaabModel &baab : DbHelperDesktop::getSections())
        if (baab.id == source.hadith.idBaab)
            source.baab = baab;
    // The kitaab is matched in two ways: through the baab by the kitaab's id, but for a hadith
    // without a baab idKitaab is compared with the kitaab's number.
    for (const KitaabModel &kitaab : DbHelperDesktop::getkitab())
        if ((source.baab && kitaab.id == source.baab->idKitaab) ||
            (!source.baab && source.hadith.idKitaab == kitaab.kitaabNumber))
            source.kitaab = kitaab;
    QCOMPARE(out, HadithCopyText::build(source, latin) + QLatin1Char('\n'));
}

void TestHadithCli::failures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Exit code 1 means the request could not be answered, 2 that the command line was wrong. A
    // hadith number that is no number gives 1, while a volume id that is no number gives 2 and the
    // usage text.
    QTest::newRow("unknown number")
        << QStringList{"236", "99"} << 1 << "no hadith numbered 99 in volume 236";
    QTest::newRow("a hadith in no baab")
        << QStringList{"236", "5"} << 1 << "hadith 5 belongs to no baab of volume 236";
    QTest::newRow("not a number") << QStringList{"236", "abc"} << 1 << "not a hadith number: abc";
    // The message goes on with the folder, whose name is known only at run time, so the expected
    // text stops before it.
    QTest::newRow("missing volume") << QStringList{"365", "1"} << 1 << "no volume 365 in ";
    QTest::newRow("unknown script")
        << QStringList{"--script", "greek", "236", "1"} << 2 << "usage: dusarkalvora-cli hadith";
    QTest::newRow("number missing") << QStringList{"236"} << 2 << "usage: dusarkalvora-cli hadith";
    QTest::newRow("bad volume id")
        << QStringList{"x", "1"} << 2 << "usage: dusarkalvora-cli hadith";
}

void TestHadithCli::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const test_cli::Run run =
        test_cli::run(QStringList{"hadith", "--dir", _folder.path()} + arguments);
    QCOMPARE(run.code, code);
    // On failure nothing may reach standard output, so a caller that reads it never takes an error
    // for a hadith.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

DUSAR_TEST_MAIN(TestHadithCli, QCoreApplication)
#include "test_hadith_cli.moc"
