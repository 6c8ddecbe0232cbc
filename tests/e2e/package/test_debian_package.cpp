// The Debian package made by CPack from the build: its control data names Debian 12 packages as
// dependencies (found by dpkg-shlibdeps), it holds the installed tree, and, unpacked with
// dpkg-deb -x into a temporary root (no root rights, nothing installed on the system), its
// program starts from there and shows its window. Apart from test_installed_program because
// dpkg-shlibdeps alone takes most of a minute.
#include "package_support.h"
#include "support/test_env.h"

#include <QTemporaryDir>

using namespace package_support;

class TestDebianPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dependsOnDebianPackagesAndStarts();

private:
    QTemporaryDir _work;
};

void TestDebianPackage::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (scripts/test provides one)");
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "dpkg-query", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QString("%1 is missing: run scripts/setup").arg(tool)));
    QVERIFY(_work.isValid());
}

void TestDebianPackage::dependsOnDebianPackagesAndStarts() {
    // The package is built by CPack from the same build; stripped and zstd-compressed to keep
    // the test quick.
    const QString packages = _work.filePath("packages");
    const Result pack = run(DUSAR_CPACK_COMMAND,
                            {"--config", QString(DUSAR_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
                             "-B", packages, "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=zstd", "-D",
                             "CPACK_STRIP_FILES=ON"},
                            300000);
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(packages).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(packages).filePath(debs.first());
    QVERIFY2(debs.first().startsWith("dusarkalvora_2.0.0"), qPrintable(debs.first()));

    const Result control = run("dpkg-deb", {"--field", deb, "Package", "Version", "Depends"});
    QVERIFY2(control.exitCode == 0, qPrintable(control.output));
    QVERIFY(control.output.contains("Package: dusarkalvora"));
    QVERIFY(control.output.contains("Version: 2.0.0"));
    const QString depends = control.output.section("Depends:", 1).trimmed();
    // What the program links: Qt's widgets, SVG and networking, SQLite, the secret store, the
    // animation player, zlib; never one of the program's own libraries.
    for (const char *package : {"libqt6widgets6", "libqt6svg6", "libqt6network6", "libsqlite3-0",
                                   "libqt6keychain1", "librlottie0-1", "zlib1g", "libc6"})
        QVERIFY2(depends.contains(QRegularExpression(QString("(^|, )") + package + "( |,|$)")),
                 qPrintable(QString(package) + " missing from: " + depends));
    QVERIFY2(!depends.contains("dusar"), qPrintable(depends));
    // Each dependency is a package this Debian release knows.
    for (const QString &alternatives : depends.split(", ")) {
        const QString name = alternatives.section(' ', 0, 0).section(':', 0, 0);
        const Result known = run("dpkg-query", {"-W", "-f", "${Package}", name});
        QVERIFY2(known.exitCode == 0 && known.output == name, qPrintable(name + ": " + known.output));
    }

    const Result contents = run("dpkg-deb", {"--contents", deb});
    QCOMPARE(contents.exitCode, 0);
    for (const QString &file : expectedFiles())
        QVERIFY2(contents.output.contains("./usr/" + file), qPrintable(file));

    const QString root = _work.filePath("root");
    const Result unpack = run("dpkg-deb", {"-x", deb, root});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
    startsFromTheTree(root + "/usr");
}

DUSAR_TEST_MAIN(TestDebianPackage, QCoreApplication)
#include "test_debian_package.moc"
