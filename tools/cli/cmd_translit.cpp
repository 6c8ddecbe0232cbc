// translit --to-latin | --to-cyrillic [--lines]: converts UTF-8 text from standard input to
// standard output.
#include "cli_command.h"

#include "utils/transliteration/transleyt.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

const QString usage = QStringLiteral("--to-latin | --to-cyrillic [--lines]");

// For wrong arguments only, hence exit code 2 and the usage line; read and write errors print
// their own message and return 1.
int fail(const QString &message) {
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << "translit: " << message << '\n';
    err << "usage: dusarkalvora-cli translit " << usage << '\n';
    return 2;
}

int runTranslit(const QStringList &arguments) {
    // Stays null until a direction is chosen, which is how a missing one is noticed after the
    // loop.
    QString (*convert)(const QString &) = nullptr;
    bool byLine = false;
    for (const QString &argument : arguments) {
        QString (*chosen)(const QString &) = nullptr;
        if (argument == QLatin1String("--to-latin"))
            chosen = &Transleyt::toLatin;
        else if (argument == QLatin1String("--to-cyrillic"))
            chosen = &Transleyt::toCyrilic;
        else if (argument == QLatin1String("--lines"))
            byLine = true;
        else
            return fail(QStringLiteral("unknown argument ") + argument);
        if (chosen) {
            // Repeating the same direction is harmless; only two different ones conflict.
            if (convert && convert != chosen)
                return fail(QStringLiteral("choose one direction"));
            convert = chosen;
        }
    }
    if (!convert)
        return fail(QStringLiteral("choose a direction"));

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        QTextStream(stderr) << "translit: cannot read standard input\n";
        return 1;
    }
    // Reads to the end of the input before converting, so nothing is printed while the input is
    // still open.
    const QString text = QString::fromUtf8(input.readAll());

    QString converted;
    if (byLine) {
        // Each line is converted on its own, without its neighbours as context. Splitting "a\nb\n"
        // gives "a", "b" and an empty string, so joining restores the final line break and the
        // number of lines stays the same.
        QStringList lines = text.split(u'\n');
        for (QString &line : lines)
            line = convert(line);
        converted = lines.join(u'\n');
    } else {
        converted = convert(text);
    }

    QFile output;
    const QByteArray bytes = converted.toUtf8();
    // A short write counts as failure, and so does a failed flush, since write() may only have
    // filled a buffer.
    if (!output.open(stdout, QIODevice::WriteOnly) || output.write(bytes) != bytes.size() ||
        !output.flush()) {
        QTextStream(stderr) << "translit: cannot write standard output\n";
        return 1;
    }
    return 0;
}

const CliCommand translitCommand({QStringLiteral("translit")}, usage, runTranslit);

} // namespace
