// The library without a window, through the same services and machines as the screens:
//   catalogue [--refresh]     the catalogue as GetMedia (RefreshMedia) gets it: "ID<TAB>TITLE"
//                             per volume, then "# from cache" or "# from server"
//   download ID               the tile's download, then the loading into the search index
//   delete ID                 the tile's delete path: the volume file and its index box
//   update-check [--installed V --published V]
//                             "update" or "no update"; without the options the site's version
//                             document against this program's own version
// The addresses come from DUSAR_API_BASE_URL and DUSAR_SITE_URL, as in the reader.
#include "cli_command.h"

#include "blocs/books/books_bloc.h"
#include "blocs/books/volume_index.h"
#include "blocs/download/download_bloc.h"
#include "core/logging.h"
#include "core/wait_for.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/singleton.h"
#include "db/floor/app_database.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "updater/updater_datasource.h"
#include "updater/updater_entity.h"
#include "utils/app_localization.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

namespace {

// One shared stream, so messages from different functions keep their order. It is buffered and a
// newline does not flush it: text that must appear while the command is still running needs an
// explicit flush().
QTextStream &err() {
    static QTextStream stream(stderr);
    return stream;
}

// The program's diagnostic lines go to standard error; the last one that names a failure is
// kept for the exit message.
QString g_lastFailure;
// The handler that was active before keepFailures, which passes every message on to it.
QtMessageHandler g_previous = nullptr;
// Matches on the beginning of the message text, so rewording one of these log lines elsewhere
// breaks the failure reports here, and for "Error deleting" also the end of the wait in runDelete.
// Each match replaces the one before.
void keepFailures(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && QByteArray(context.category) == dusarLog().categoryName() &&
        (message.startsWith(QLatin1String("Download failed")) ||
         message.startsWith(QLatin1String("Error ")) ||
         message.startsWith(QLatin1String("Silent refresh failed"))))
        g_lastFailure = message;
    if (g_previous)
        g_previous(type, context, message);
}

// What a command needs before it uses the network or the blocs. Build it once per run: a second
// one would get keepFailures back as the previous handler, and the handler would then call itself
// without end.
struct Services {
    Services() {
        g_previous = qInstallMessageHandler(keepFailures);
        AppLocalization::instance().ensureInitialized();
        NetworkSetup::install();
    }
};

// Accepts exactly one argument, a positive integer. With any other count ok stays false, so the
// usage text is printed and the caller returns 2.
std::optional<std::int64_t> volumeId(const QStringList &arguments, const char *command) {
    bool ok = false;
    const std::int64_t id = arguments.size() == 1 ? arguments[0].toLongLong(&ok) : 0;
    if (!ok || id <= 0) {
        err() << "usage: dusarkalvora-cli " << command << " ID\n";
        err().flush();
        return std::nullopt;
    }
    return id;
}

// Runs the event loop until done() holds.
template <typename Done> void runUntil(Done done) {
    // Polls every 10 ms, so done() may test any variable and needs no signal to wake the loop.
    // There is no time limit: the condition must also become true when the work fails, or the
    // command never returns.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    // Checked once before the loop starts, so a condition that already holds costs no wait.
    if (!done())
        loop.exec();
}

int runCatalogue(const QStringList &arguments) {
    if (arguments.size() > 1 ||
        (arguments.size() == 1 && arguments[0] != QLatin1String("--refresh"))) {
        err() << "usage: dusarkalvora-cli catalogue [--refresh]\n";
        return 2;
    }
    const bool refresh = arguments.size() == 1;
    Services services;
    std::shared_ptr<AppDatabase> cache;
    try {
        cache = dusar::waitFor(AppDatabase::open());
    } catch (const std::exception &error) {
        err() << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    BooksBloc bloc(cache, std::make_shared<MainRepository>(Singleton::instance()));
    // Connected before the event is added: the refresh may finish while the first wait is still
    // running. The flag then stays set and the later wait returns at once.
    bool silentDone = false;
    QObject::connect(&bloc, &BooksBloc::silentRefreshFinished, &bloc, [&] { silentDone = true; });
    // Ends the wait on either outcome; other states on the way are passed over. After the error
    // branch below only success is left, so std::get cannot throw.
    const auto settled = [&] {
        return std::holds_alternative<BooksSuccessState>(bloc.state()) ||
               std::holds_alternative<BooksErrorState>(bloc.state());
    };
    if (refresh)
        bloc.add(RefreshMedia{});
    else
        bloc.add(GetMedia{});
    runUntil(settled);
    if (const auto *error = std::get_if<BooksErrorState>(&bloc.state())) {
        err() << error->message << '\n';
        return 1;
    }
    const auto &success = std::get<BooksSuccessState>(bloc.state());
    QTextStream out(stdout);
    for (const BookPayload &book : success.books)
        out << book.id << '\t' << book.title << '\n';
    out << (success.fromCache ? "# from cache" : "# from server") << '\n';
    // The list is flushed before the wait for the silent refresh, so the reader of the output has
    // it without waiting for the server.
    out.flush();
    // The silent refresh after a cached list keeps the cache up to date, as in the reader.
    if (!refresh && success.fromCache)
        runUntil([&] { return silentDone; });
    return out.status() == QTextStream::Ok ? 0 : 1;
}

// Opens the search index boxes as the reader does at start-up.
bool openIndex() {
    try {
        dusar::waitFor(HiveService::init());
        return true;
    } catch (const std::exception &error) {
        err() << "the search index cannot be opened: " << QString::fromUtf8(error.what()) << '\n';
        return false;
    }
}

// False as well for a volume that has no index box or whose box is not open. The open check comes
// first because box() is asked only for an open box.
bool boxFilled(std::int64_t id) {
    const std::optional<QString> box = VolumeIndex::boxOf(id);
    return box && BoxStore::instance().isBoxOpen(*box) &&
           !BoxStore::instance().box(*box)->isEmpty();
}

// Succeeds only if three things hold: the bloc reports success for this id, the volume file is
// there, and the index box, if the volume has one, is not empty afterwards.
int runDownload(const QStringList &arguments) {
    const std::optional<std::int64_t> id = volumeId(arguments, "download");
    if (!id)
        return 2;
    Services services;
    if (!openIndex())
        return 1;
    DownloadBloc downloads;
    // Starts at -1 so that 0% is shown too. Repeated values are skipped: 0, 0, 1 prints two lines.
    int lastShown = -1;
    bool ended = false;
    bool succeeded = false;
    QObject::connect(&downloads, &BlocBase::stateChanged, &downloads, [&] {
        const DownloadState &state = downloads.state();
        if (const auto *progress = std::get_if<DownloadLoadInProgress>(&state)) {
            if (progress->progress != lastShown) {
                lastShown = progress->progress;
                err() << "Yuklanyapti: " << progress->progress << "%\n";
                err().flush();
            }
        } else if (const auto *success = std::get_if<DownloadSuccess>(&state)) {
            // A success for another id ends the wait but counts as a failure.
            succeeded = success->id == *id;
            ended = true;
        } else if (std::holds_alternative<DownloadFailure>(state)) {
            ended = true;
        }
    });
    // Added after the connection above, so no state change is missed.
    downloads.add(DownloadStarted{*id});
    runUntil([&] { return ended; });
    if (!succeeded || !Singleton::volumeFileExists(*id)) {
        err() << (g_lastFailure.isEmpty() ? QStringLiteral("Download failed.") : g_lastFailure)
              << '\n';
        return 1;
    }
    // Loading comes back without a result here, so the box itself is looked at next. A volume
    // without a box passes.
    dusar::waitFor(VolumeIndex::loadToHive(*id, nullptr));
    if (VolumeIndex::boxOf(*id) && !boxFilled(*id)) {
        err() << (g_lastFailure.isEmpty() ? QStringLiteral("the volume was not indexed")
                                          : g_lastFailure)
              << '\n';
        return 1;
    }
    err() << "100%\n";
    return 0;
}

int runDelete(const QStringList &arguments) {
    const std::optional<std::int64_t> id = volumeId(arguments, "delete");
    if (!id)
        return 2;
    Services services;
    if (!openIndex())
        return 1;
    DownloadBloc downloads;
    bool deleted = false;
    QObject::connect(&downloads, &BlocBase::stateChanged, &downloads, [&] {
        if (const auto *done = std::get_if<Delete>(&downloads.state()))
            deleted = done->id == *id;
    });
    // An earlier failure, say from opening the index, must not be taken for the outcome of this
    // deletion.
    g_lastFailure.clear();
    // The file deletion is only started here. It may finish while the box is being emptied;
    // deleted or g_lastFailure keeps the outcome until the wait below.
    downloads.add(DeleteFile{*id});
    dusar::waitFor(VolumeIndex::emptyBox(*id, nullptr));
    // A failed deletion emits no state; the file service has logged its reason by then.
    runUntil([&] { return deleted || g_lastFailure.startsWith(QLatin1String("Error deleting")); });
    if (!deleted) {
        err() << g_lastFailure << '\n';
        return 1;
    }
    // The file is gone, but entries left in the box still make the exit code 1.
    return boxFilled(*id) ? 1 : 0;
}

int runUpdateCheck(const QStringList &arguments) {
    std::optional<QString> installed;
    std::optional<QString> published;
    // An option takes the next argument as its value, and ++i steps over it. An option at the end
    // without a value falls through to the usage error; one given twice keeps the last value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if ((option == QLatin1String("--installed") || option == QLatin1String("--published")) &&
            i + 1 < arguments.size()) {
            (option == QLatin1String("--installed") ? installed : published) = arguments[++i];
        } else {
            err() << "usage: dusarkalvora-cli update-check [--installed V --published V]\n";
            return 2;
        }
    }
    // From here on both are set or both are empty, so testing installed alone is enough below.
    if (installed.has_value() != published.has_value()) {
        err() << "update-check: give both --installed and --published, or neither\n";
        return 2;
    }
    Services services;
    try {
        if (!installed) {
            UpdaterDatasourceImpl source(std::make_shared<MainRepository>(Singleton::instance()));
            const auto version = dusar::waitFor(source.getVersion());
            // Left carries the failure and right the document, so right() is read only after this
            // check.
            if (version.isLeft()) {
                err() << "the version document could not be read\n";
                return 1;
            }
            installed = UpdaterEntity::installedVersion();
            published = version.right().win.dusarkalvora;
        }
        // Both outcomes exit with 0: a script has to read the printed word, as a non-zero code
        // means that the check itself failed.
        const bool update = UpdaterEntity::checkVersion(*installed, *published);
        QTextStream(stdout) << (update ? "update" : "no update") << '\n';
        return 0;
    } catch (const std::exception &error) {
        err() << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}

// The four objects register in this order, which is also their relative order in
// CliCommand::all().
const CliCommand catalogueCommand({QStringLiteral("catalogue")}, QStringLiteral("[--refresh]"),
                                  runCatalogue);
const CliCommand downloadCommand({QStringLiteral("download")}, QStringLiteral("ID"), runDownload);
const CliCommand deleteCommand({QStringLiteral("delete")}, QStringLiteral("ID"), runDelete);
const CliCommand updateCheckCommand({QStringLiteral("update-check")},
                                    QStringLiteral("[--installed V --published V]"),
                                    runUpdateCheck);

} // namespace
