#pragma once

#include <QStringList>

#include <functional>

// A command of dusarkalvora-cli. Each command file registers its commands with a static
// CliCommand object; main() dispatches on the first argument(s).
struct CliCommand {
    // The words that name the command, such as {"box", "dump"}.
    QStringList words;
    QString usage;
    // Gets the arguments after the command words; returns the exit code.
    std::function<int(const QStringList &arguments)> run;

    CliCommand(QStringList words, QString usage, std::function<int(const QStringList &)> run);
    static const QList<const CliCommand *> &all();
};
