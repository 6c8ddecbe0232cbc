// dusarkalvora-cli: the reader's core without a window.
#include "cli_command.h"

#include "data/repositories/bookmark_store.h"
#include "utils/settings/preferences_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The commands that lay out text (fonts) run in a GUI application, on the offscreen platform
// unless another is asked for: they draw into files, never on a screen.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "pdf") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char **argv) {
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication &app = *application;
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
