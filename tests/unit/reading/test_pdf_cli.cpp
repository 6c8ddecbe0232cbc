// `dusarkalvora-cli pdf` run as a program: it writes the PDF of one baab, read back with
// poppler's tools.
#include "support/cli_process.h"
#include "support/pdf_text.h"
#include "support/test_env.h"

#include "reading_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace reading_fixture;

// The tests share a folder holding volume 236 and an empty plain.txt, both made in initTestCase().
// Each run is a separate process that gets the folder through --dir, and is judged by its exit
// code, its two output streams and the files it leaves.
class TestPdfCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesTheBaab_data();
    void writesTheBaab();
    void emptyBaab();
    void failures_data();
    void failures();

private:
    // Volume files, finished PDFs and the failure targets all live here, and the folder is deleted
    // together with the test object.
    QTemporaryDir _folder;
};

void TestPdfCli::initTestCase() {
    // When this check fails in initTestCase(), Qt Test skips the other tests, so a program that
    // was not built shows up as one clear failure.
    QVERIFY(QFile::exists(test_cli::program()));
    // Baab 401 of kitaab 10 has no hadiths.
    writeVolume(_folder.filePath(QStringLiteral("236.db")),
                QStringLiteral("INSERT INTO kalvora_baab VALUES "
                               "(401, 10, 'باب 3', 'uz', '3-БОБ. Бўш', '', 3);"));
    // An existing file that a failure row uses as if it were a folder: "plain.txt/x.pdf" can never
    // be created.
    QFile plain(_folder.filePath(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
}

// No option means Latin output, although the same volume gives Cyrillic when asked. The texts
// cover the volume title, the baab heading, the hadiths and the source line beneath them.
void TestPdfCli::writesTheBaab_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("latin by default")
        << QStringList{}
        << QStringList{"Sahihul Sarvona",
                       "1-BOB. Hayo",
                       "Hayo iymondandir.",
                       "Allohga shukr qiling.",
                       "Sahihul Sarvona, 1-kitob (Iymon kitobi), 1-bob, 1-hadis",
                       "Sahihul Sarvona, 1-kitob (Iymon kitobi), 1-bob, 2-hadis"};
    QTest::newRow("cyrillic") << QStringList{"--script", "cyrillic"}
                              << QStringList{"Саҳиҳул Сарвона", "1-БОБ. Ҳаё", "Ҳаё иймондандир.",
                                             "Аллоҳга шукр қилинг.",
                                             "Саҳиҳул Сарвона, 1-китоб (Иймон китоби), 1-боб, "
                                             "2-ҳадис"};
}

void TestPdfCli::writesTheBaab() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    // The row's tag is part of the name, so each script writes its own file and no row can read
    // the PDF of an earlier one.
    const QString out =
        _folder.filePath(QStringLiteral("baab-%1.pdf").arg(QTest::currentDataTag()));
    // Options go before the two positional arguments, the volume 236 and the baab 101.
    const test_cli::Run run = test_cli::run(QStringList{"pdf", "--dir", _folder.path()} + options +
                                            QStringList{"--out", out, "236", "101"});
    QVERIFY2(run.code == 0, run.err.constData());
    // Success is silent on standard output; the result is the file alone.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(pdf_text::pageCount(out), 1);
    const QString text = pdf_text::text(out);
    for (const QString &wanted : texts)
        QVERIFY2(text.contains(wanted), qPrintable(wanted + QStringLiteral(" in ") + text));
    // Only this baab's hadiths.
    QVERIFY(!text.contains(QStringLiteral("3-hadis")) && !text.contains(QStringLiteral("3-ҳадис")));
    // Text extraction may put spaces around the slash, so they are removed first: "1 / 1" and
    // "1/1" both pass. It must be the last thing on the page.
    QVERIFY(QString(text).remove(u' ').endsWith(QStringLiteral("1/1")));
}

void TestPdfCli::emptyBaab() {
    const QString out = _folder.filePath(QStringLiteral("empty.pdf"));
    // A baab without hadiths is not an error: the exit code is 0 and the PDF has one page with a
    // notice in place of the hadiths.
    const test_cli::Run run =
        test_cli::run({"pdf", "--dir", _folder.path(), "--out", out, "236", "401"});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(pdf_text::pageCount(out), 1);
    QVERIFY(pdf_text::text(out).contains(QStringLiteral("Ushbu bobda hadis keltirilmagan.")));
}

// Exit code 1 means that the arguments were understood but the work failed; 2 means that they were
// not, and the usage line is printed. "OUT" stands for the temporary folder, whose path is known
// only at run time.
void TestPdfCli::failures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown baab") << QStringList{"--out", "OUT/x.pdf", "236", "999"} << 1
                                  << "pdf: no baab 999 in volume 236";
    // The expected text stops after "in ", because failures() only looks for it somewhere in the
    // error output.
    QTest::newRow("missing volume")
        << QStringList{"--out", "OUT/x.pdf", "365", "101"} << 1 << "pdf: no volume 365 in ";
    QTest::newRow("unwritable target") << QStringList{"--out", "OUT/plain.txt/x.pdf", "236", "101"}
                                       << 1 << "pdf: Faylni yozib bo‘lmadi: OUT/plain.txt/x.pdf";
    // The target is the existing folder itself, so the path is valid but cannot be written as a
    // file.
    QTest::newRow("target is a folder")
        << QStringList{"--out", "OUT", "236", "101"} << 1 << "pdf: Faylni yozib bo‘lmadi: OUT";
    QTest::newRow("no --out") << QStringList{"236", "101"} << 2 << "usage: dusarkalvora-cli pdf";
    QTest::newRow("unknown script")
        << QStringList{"--script", "greek", "--out", "OUT/x.pdf", "236", "101"} << 2
        << "usage: dusarkalvora-cli pdf";
    QTest::newRow("baab missing") << QStringList{"--out", "OUT/x.pdf", "236"} << 2
                                  << "usage: dusarkalvora-cli pdf";
    QTest::newRow("bad volume id")
        << QStringList{"--out", "OUT/x.pdf", "x", "101"} << 2 << "usage: dusarkalvora-cli pdf";
}

void TestPdfCli::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    // The replacement is case-sensitive, so "OUT/x.pdf" gets the real path while the option
    // "--out" stays as it is.
    arguments.replaceInStrings(QStringLiteral("OUT"), _folder.path());
    message.replace(QStringLiteral("OUT"), _folder.path());
    // Taken before the run, since PDFs from earlier tests may already be there. Comparing the
    // listings afterwards shows that a failed run adds no partial or temporary file to the folder.
    const QStringList before = QDir(_folder.path()).entryList(QDir::Files);
    const test_cli::Run run =
        test_cli::run(QStringList{"pdf", "--dir", _folder.path()} + arguments);
    QCOMPARE(run.code, code);
    // Failures are reported on standard error only, so a caller that reads standard output gets
    // nothing.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // Nothing left behind.
    QCOMPARE(QDir(_folder.path()).entryList(QDir::Files), before);
}

DUSAR_TEST_MAIN(TestPdfCli, QCoreApplication)
#include "test_pdf_cli.moc"
