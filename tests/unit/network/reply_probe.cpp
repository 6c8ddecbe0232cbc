// Makes one request of the given kind the way the program does and prints how it ended, one
// line: "message: <text>" (a service's bare message text), "client: <transport message>",
// "left: <failure message>", "ok" or "failure: <what>". test_misbehaving_server runs it under a
// memory limit against a stand-in whose bodies never end.
//   reply_probe KIND SITE_URL
// KIND: catalogue, sign-in, version, download-addresses, file, cover. The API address is
// SITE_URL + "api/".
#include "core/wait_for.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "ui/screens/books/cover_cache.h"
#include "utils/network/dio_exceptions.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_error.h"
#include "utils/network/message_exception.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
QCoro::Task<QString> probe(QString kind, QString site) {
    const std::shared_ptr<VolumeFileService> files = Singleton::instance();
    MainRepository repository(files);
    AuthRepository accounts;
    const QString login = QStringLiteral("demo@kalvora.example");
    const QString password = QStringLiteral("demo1234");
    if (kind == QLatin1String("catalogue")) {
        co_await repository.mediaList();
    } else if (kind == QLatin1String("sign-in")) {
        co_await accounts.login(login, password);
    } else if (kind == QLatin1String("version")) {
        const auto result = co_await repository.get();
        if (result.isLeft())
            co_return QStringLiteral("left: ") + result.left().message().value_or(QString());
    } else if (kind == QLatin1String("download-addresses")) {
        co_await repository.mediaData(236, CancelToken(), {});
    } else if (kind == QLatin1String("file")) {
        // The volume's file itself, through the file service and the file-transfer client.
        QTemporaryDir folder;
        CancelToken token;
        const QString url = site + QStringLiteral("files/aws/236.db?ticket=t");
        const QString path = folder.filePath(QStringLiteral("236.db"));
        co_await files->download(repository.fileClient(), url, path, token, {});
    } else if (kind == QLatin1String("cover")) {
        const QString url = site + QStringLiteral("covers/236.png");
        co_await CoverCache::instance().fetch(url);
    } else {
        co_return QStringLiteral("failure: unknown kind ") + kind;
    }
    co_return QStringLiteral("ok");
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: reply_probe KIND SITE_URL\n");
        return 2;
    }
    qputenv("DUSAR_SITE_URL", arguments.at(2).toUtf8());
    qputenv("DUSAR_API_BASE_URL", (arguments.at(2) + QStringLiteral("api/")).toUtf8());
    DioOptions::reconfigure();
    DioOptionsV1::reconfigure();
    DioOptions::setTokenReader([]() -> QCoro::Task<QString> { co_return QString(); });
    QString outcome;
    try {
        outcome = dusar::waitFor(probe(arguments.at(1), arguments.at(2)));
    } catch (const MessageException &error) {
        outcome = QStringLiteral("message: ") + error.text();
    } catch (const HttpClientError &error) {
        outcome = QStringLiteral("client: ") + DioExceptions(error).message();
    } catch (const std::exception &error) {
        outcome = QStringLiteral("failure: ") + QString::fromUtf8(error.what());
    }
    std::printf("%s\n", outcome.toUtf8().constData());
    std::fflush(stdout);
    // What the ended request left for the event loop goes before the process does.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return 0;
}
