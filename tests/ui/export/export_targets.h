#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

// Targets no export can write, the same for every kind of export. As the owner of every folder a
// test may run as, a file standing where a folder should be and a folder standing where the file
// should be are what cannot be written.
namespace export_targets {

// The column "target" with the rows "folder is a file" (fileName below a plain file) and "target
// is a folder", each relative to the folder makeUnwritable() fills.
inline void addUnwritableRows(const QString &fileName) {
    QTest::addColumn<QString>("target");
    QTest::newRow("folder is a file") << QStringLiteral("plain.txt/") + fileName;
    QTest::newRow("target is a folder") << QStringLiteral("folder");
}

// Puts in folder the plain file and the folder the rows name; false when the file cannot be made.
inline bool makeUnwritable(const QString &folder) {
    QFile plain(QDir(folder).filePath(QStringLiteral("plain.txt")));
    if (!plain.open(QIODevice::WriteOnly))
        return false;
    plain.close();
    QDir(folder).mkpath(QStringLiteral("folder"));
    return true;
}

} // namespace export_targets
