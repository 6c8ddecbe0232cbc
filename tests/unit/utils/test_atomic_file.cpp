#include "support/test_env.h"

#include "utils/files/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The one way files the program owns are replaced: a temporary file beside the target, on the
// disk before it is renamed over the target.
namespace {
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { dusar::files::setSyncObserver({}); }

    void targetChangesOnlyAtCommit();
    void temporaryIsOnTheDiskBeforeTheRename();
    void failedCommitLeavesTheTargetAndNoTemporary();
    void unfinishedFileIsDiscarded();
    void oneCallWrite();
};

void TestAtomicFile::targetChangesOnlyAtCommit() {
    QTemporaryDir dir;
    const QString target = dir.filePath("365.db");
    QVERIFY(dusar::files::writeFileAtomically(target, "old"));
    dusar::files::AtomicFile file(target);
    QVERIFY(file.open());
    QCOMPARE(file.device().write("new volume"), 10);
    QVERIFY(file.device().flush());
    QCOMPARE(bytesOf(target), QByteArray("old"));
    QVERIFY(QFile::exists(file.temporary()));
    QVERIFY(file.commit());
    QCOMPARE(bytesOf(target), QByteArray("new volume"));
    QVERIFY(!QFile::exists(file.temporary()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"365.db"});
}

void TestAtomicFile::temporaryIsOnTheDiskBeforeTheRename() {
    QTemporaryDir dir;
    const QString target = dir.filePath("box.hive");
    QStringList synced;
    dusar::files::setSyncObserver([&](const QString &path) {
        // Each sync is seen with what the target held at that moment.
        synced << QStringLiteral("%1=%2").arg(QFileInfo(path).fileName(),
                                              QString::fromLatin1(bytesOf(target)));
    });
    dusar::files::AtomicFile file(target, dir.filePath("box.hivec"));
    QVERIFY(file.open());
    file.device().write("frames");
    QVERIFY(file.commit());
    // The compaction file was synced while the target was still absent; then the folder, after
    // the rename.
    QCOMPARE(synced, (QStringList{"box.hivec=", QFileInfo(dir.path()).fileName() + "=frames"}));
}

void TestAtomicFile::failedCommitLeavesTheTargetAndNoTemporary() {
    QTemporaryDir dir;
    // The target's name is taken by a folder that holds a file: it cannot be replaced.
    const QString target = dir.filePath("volume");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(dusar::files::writeFileAtomically(QDir(target).filePath("inside"), "kept"));
    dusar::files::AtomicFile file(target);
    QVERIFY(file.open());
    file.device().write("new");
    QVERIFY(!file.commit());
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(bytesOf(QDir(target).filePath("inside")), QByteArray("kept"));
    QVERIFY(!QFile::exists(file.temporary()));
}

void TestAtomicFile::unfinishedFileIsDiscarded() {
    QTemporaryDir dir;
    const QString target = dir.filePath("app_database.db");
    QString temporary;
    {
        dusar::files::AtomicFile file(target);
        QVERIFY(file.open());
        file.device().write("half");
        temporary = file.temporary();
        QVERIFY(QFile::exists(temporary));
    }
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(!QFile::exists(target));
}

void TestAtomicFile::oneCallWrite() {
    QTemporaryDir dir;
    QString error;
    QVERIFY(!dusar::files::writeFileAtomically(dir.filePath("missing/folder/file"), "x", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(dusar::files::writeFileAtomically(dir.filePath("file"), "x", &error));
    QCOMPARE(bytesOf(dir.filePath("file")), QByteArray("x"));
}

DUSAR_TEST_MAIN(TestAtomicFile, QCoreApplication)
#include "test_atomic_file.moc"
