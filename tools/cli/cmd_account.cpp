// dusarkalvora-cli account login | account logout: signing in and out without a window.
#include "cli_command.h"

#include "core/wait_for.h"
#include "data/models/collections.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/hadith_note_store.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/singleton.h"
#include "db/hive/hive_service.h"
#include "utils/app_localization.h"
#include "utils/network/message_exception.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"
#include "utils/settings/shared_pref.h"

#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

QString readPasswordLine() {
    QTextStream in(stdin);
    return in.readLine();
}

// The same operation and settings as the sign-in dialog. The password may be given as an
// argument (for scripts; other users of the machine can see process arguments) or, left out,
// is read from the first line of standard input. Nothing secret is printed.
int login(const QStringList &arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.size() > 2) {
        err << "usage: dusarkalvora-cli account login LOGIN [PASSWORD]\n";
        return 2;
    }
    const QString username = arguments.at(0);
    const QString password = arguments.size() == 2 ? arguments.at(1) : readPasswordLine();
    AppLocalization::instance().ensureInitialized();
    NetworkSetup::install();
    try {
        AuthRepository repository;
        const QJsonObject reply = dusar::waitFor(repository.login(username, password));
        if (reply.isEmpty()) {
            // Another 2xx status: nothing was stored.
            err << "the server accepted the request but sent no sign-in\n";
            return 1;
        }
        PreferencesStore::instance().flush();
        if (SecretStore::heldInMemory(QString::fromLatin1(SharedPref::kTokenKey))) {
            err << "signed in, but the sign-in cannot be kept: no secret store is available\n";
            return 1;
        }
        out << "signed in as " << dusar::waitFor(SharedPref::readText(QStringLiteral("username")))
            << '\n';
        return 0;
    } catch (const MessageException &error) {
        err << error.text() << '\n';
    } catch (const std::exception &error) {
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 1;
}

// The sign-out clean-up of the app bar: the volume files of the three collections, the token,
// the login and the bookmarks, and the search index boxes. The names stay.
int logout(const QStringList &arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!arguments.isEmpty()) {
        err << "usage: dusarkalvora-cli account logout\n";
        return 2;
    }
    int status = 0;
    for (const std::int64_t id : collectionIds()) {
        if (!Singleton::volumeFileExists(id))
            continue;
        try {
            MainRepository repository(Singleton::instance());
            dusar::waitFor(repository.deleteVolume(id));
            out << "removed volume " << id << '\n';
        } catch (const std::exception &error) {
            err << "volume " << id << ": " << QString::fromUtf8(error.what()) << '\n';
            status = 1;
        }
    }
    try {
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
        dusar::waitFor(SharedPref::remove(QStringLiteral("username")));
        dusar::waitFor(SharedPref::remove(QStringLiteral("bookmarkedHadiths")));
        HadithNoteStore(HadithNoteStore::programPath()).removeAll();
        PreferencesStore::instance().flush();
    } catch (const std::exception &error) {
        err << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    try {
        dusar::waitFor(HiveService::init());
        dusar::waitFor(HiveService().deleteAllBoxes());
    } catch (const std::exception &error) {
        // Most often the program holds the boxes: it empties them at its own sign-out.
        err << "search index: " << QString::fromUtf8(error.what()) << '\n';
        status = 1;
    }
    out << "signed out\n";
    return status;
}

const CliCommand loginCommand(
    {QStringLiteral("account"), QStringLiteral("login")},
    QStringLiteral("LOGIN [PASSWORD]   sign in and keep the token in the secret store; without "
                   "PASSWORD the first line of stdin is read (an argument is visible to other "
                   "users: for scripts only)"),
    login);
const CliCommand logoutCommand({QStringLiteral("account"), QStringLiteral("logout")},
                               QStringLiteral("   the sign-out clean-up without a window"), logout);

} // namespace
