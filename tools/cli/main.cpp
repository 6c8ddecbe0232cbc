// dusarkalvora-cli: the reader's core without a window.
#include "cli_command.h"

#include "data/repositories/bookmark_store.h"
#include "utils/settings/preferences_store.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VorunNashr"));
    QCoreApplication::setApplicationName(QStringLiteral("dusarkalvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSAR_PRODUCT_VERSION));
    PreferencesStore::useBookmarkIdentity(BookmarkStore::identityOfText);
    const QStringList arguments = app.arguments().mid(1);

    const CliCommand *best = nullptr;
    for (const CliCommand *command : CliCommand::all()) {
        if (arguments.size() < command->words.size())
            continue;
        if (arguments.mid(0, command->words.size()) != command->words)
            continue;
        if (!best || command->words.size() > best->words.size())
            best = command;
    }
    if (!best) {
        QTextStream err(stderr);
        err << "usage: dusarkalvora-cli COMMAND ...\n";
        for (const CliCommand *command : CliCommand::all())
            err << "  " << command->words.join(' ') << ' ' << command->usage << '\n';
        return 2;
    }
    return best->run(arguments.mid(best->words.size()));
}
