#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a PDF with poppler's tools (poppler-utils), as a reader's viewer would.
namespace pdf_text {

inline QString run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The document's text with every run of white space made one space.
inline QString text(const QString &file) {
    QString all = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return all.replace(blanks, QStringLiteral(" ")).trimmed();
}

// The text of page alone (from 1).
inline QString pageText(const QString &file, int page) {
    QString all = run(QStringLiteral("pdftotext"),
                      {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                       QString::number(page), file, QStringLiteral("-")});
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return all.replace(blanks, QStringLiteral(" ")).trimmed();
}

// The "Pages:" of pdfinfo; -1 when the file is no PDF it can read.
inline int pageCount(const QString &file) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The fonts of the document, each with whether it is embedded (pdffonts' "emb" column).
inline QList<std::pair<QString, bool>> fonts(const QString &file) {
    QList<std::pair<QString, bool>> out;
    const QStringList lines = run(QStringLiteral("pdffonts"), {file}).split(u'\n');
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() >= 5)
            out.append({columns.first(), columns.at(columns.size() - 5) == QLatin1String("yes")});
    }
    return out;
}

// Page page (from 1) drawn as a PNG at dpi; the path written, "" on failure.
inline QString pagePicture(const QString &file, int page, const QString &prefix, int dpi = 60) {
    const QString out = run(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                             QString::number(page), QStringLiteral("-singlefile"), file, prefix});
    return out.startsWith(u'<') ? QString() : prefix + QStringLiteral(".png");
}

} // namespace pdf_text
