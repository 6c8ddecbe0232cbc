/*
 * Starts the command-line program as a separate process and judges its "translit" command only by
 * what comes back: an exit code, the output bytes and the error bytes. initTestCase must find the
 * program first, since Qt Test runs no test function after it fails. Data rows then supply
 * arguments and text, and both tests send them through the shared run helper. Good arguments must
 * give code 0, the expected text and a silent error output; bad ones must give code 2, no output
 * and a usage line.
 */
#include "support/cli_process.h"
#include "support/test_env.h"

#include <QProcess>
#include <QTest>

class TestTranslitCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void converts_data();
    void converts();
    void rejectsBadArguments_data();
    void rejectsBadArguments();

private:
    struct Outcome {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // The default of -1 matches neither 0 nor 2, so an Outcome that was never filled in fails both
    // tests at their exit code check.
    Outcome run(const QStringList &arguments, const QByteArray &input);

    QString _program;
};

void TestTranslitCli::initTestCase() {
    _program = test_cli::program();
    QVERIFY2(QFile::exists(_program), qPrintable(_program));
}

TestTranslitCli::Outcome TestTranslitCli::run(const QStringList &arguments,
                                              const QByteArray &input) {
    // The command name goes in front here, so data rows list only what follows it: a row with an
    // empty list still runs "translit" with no direction.
    const test_cli::Run result = test_cli::run(QStringList{"translit"} + arguments, input, 30000);
    Outcome outcome;
    // A negative code returns the untouched Outcome, dropping whatever output had been collected.
    if (result.code < 0)
        return outcome;
    outcome.exitCode = result.code;
    outcome.out = result.out;
    outcome.err = result.err;
    return outcome;
}

void TestTranslitCli::converts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to latin") << QStringList{"--to-latin"} << "Ўзбекистон ҳақида\n"
                              << "Oʻzbekiston haqida\n";
    QTest::newRow("to cyrillic") << QStringList{"--to-cyrillic"} << "<b>Salom</b> dunyo"
                                 << "<b>Салом</b> дунё";
    // Empty input is valid: it must give code 0 and empty output, not the usage text.
    QTest::newRow("empty input") << QStringList{"--to-cyrillic"} << ""
                                 << "";
    QTest::newRow("cyrillic keeps character references")
        << QStringList{"--to-cyrillic"} << "Salom&nbsp;&lt;dunyo&gt; &#1081;&amp;sh\n"
        << "Салом&nbsp;&lt;дунё&gt; &#1081;&amp;ш\n";
    QTest::newRow("cyrillic by line keeps character references")
        << QStringList{"--to-cyrillic", "--lines"} << "&nbsp;sh\n&quot;ya&quot;"
        << "&nbsp;ш\n&quot;я&quot;";
    QTest::newRow("latin keeps character references")
        << QStringList{"--to-latin"} << "Салом&nbsp;&lt;дунё&gt;"
        << "Salom&nbsp;&lt;dunyo&gt;";
    // A final Е is YE only at the very end of the text: per line, each line has an end.
    QTest::newRow("latin, whole text") << QStringList{"--to-latin"} << "Е\nЕр\nЕ"
                                       << "Ye\nYer\nYE";
    QTest::newRow("latin, by line") << QStringList{"--to-latin", "--lines"} << "Е\nЕр\nЕ"
                                    << "YE\nYer\nYE";
    // A tag that spans lines is a tag only in the whole text.
    QTest::newRow("cyrillic, whole text") << QStringList{"--to-cyrillic"} << "<b\nsh>sh\n"
                                          << "<b\nsh>ш\n";
    // Line by line, "<b" has no ">" on its own line, so it counts as text and becomes "<б". The
    // flags also stand in the other order here.
    QTest::newRow("cyrillic, by line, flag first")
        << QStringList{"--lines", "--to-cyrillic"} << "<b\nsh>sh\n"
        << "<б\nш>ш\n";
    // Splitting at "\n" leaves "\r" at the end of each line; it must come back in place, with the
    // final line break neither lost nor doubled.
    QTest::newRow("carriage returns pass through")
        << QStringList{"--to-cyrillic", "--lines"} << "sh\r\nch\r\n"
        << "ш\r\nч\r\n";
}

void TestTranslitCli::converts() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Outcome outcome = run(arguments, input.toUtf8());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(QString::fromUtf8(outcome.out), expected);
    QVERIFY(outcome.err.isEmpty());
}

void TestTranslitCli::rejectsBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no direction") << QStringList{};
    QTest::newRow("lines only") << QStringList{"--lines"};
    QTest::newRow("unknown flag") << QStringList{"--to-latin", "--fast"};
    QTest::newRow("both directions") << QStringList{"--to-latin", "--to-cyrillic"};
}

void TestTranslitCli::rejectsBadArguments() {
    QFETCH(QStringList, arguments);
    // The input is convertible on purpose: if a bad call were carried out anyway, the output would
    // not be empty.
    const Outcome outcome = run(arguments, "sh");
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY2(outcome.err.contains("usage: dusarkalvora-cli translit"), outcome.err.constData());
}

DUSAR_TEST_MAIN(TestTranslitCli, QCoreApplication)
#include "test_translit_cli.moc"
