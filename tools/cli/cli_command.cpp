/*
 * Gathers the command objects into one list while static objects are being constructed.
 */
#include "cli_command.h"

namespace {
// A local static is built at the first call, so registration works whatever order the files are
// initialised in.
QList<const CliCommand *> &registry() {
    static QList<const CliCommand *> commands;
    return commands;
}
} // namespace

CliCommand::CliCommand(QStringList words_, QString usage_,
                       std::function<int(const QStringList &)> run_)
    : words(std::move(words_)), usage(std::move(usage_)), run(std::move(run_)) {
    registry().append(this);
}

const QList<const CliCommand *> &CliCommand::all() {
    return registry();
}
