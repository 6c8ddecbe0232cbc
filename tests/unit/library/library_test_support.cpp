/*
 * Gives the library tests their surroundings: book rows, volumes made by running the command-line
 * program, server addresses and captured log lines. The addresses travel through environment
 * variables, and the log through a process-wide Qt message handler. Both are global, so cases that
 * use them must run one after another.
 */
#include "library_test_support.h"
#include "support/child_process.h"

#include "core/logging.h"
#include "engine/platform_folders.h"
#include "utils/network/dio_options.h"

#include <QProcess>

namespace library_test {

QString describe(const BooksState &state) {
    if (std::holds_alternative<BooksInitial>(state))
        return QStringLiteral("BooksInitial");
    if (std::holds_alternative<BooksLoadingState>(state))
        return QStringLiteral("BooksLoadingState");
    if (const auto *error = std::get_if<BooksErrorState>(&state))
        return QStringLiteral("BooksErrorState(%1)").arg(error->message);
    // Only the success state is left here; std::get would throw if BooksState gained an
    // alternative not handled above.
    const auto &success = std::get<BooksSuccessState>(state);
    QStringList ids;
    for (const BookPayload &payload : success.books)
        ids << QString::number(payload.id);
    // Books 7 and 8 read from the cache give "BooksSuccessState([7,8], cache)".
    return QStringLiteral("BooksSuccessState([%1], %2)")
        .arg(ids.join(QLatin1Char(',')), success.fromCache ? "cache" : "server");
}

QString documents() {
    return dusar::engine::PlatformFolders::documents();
}

bool makeVolume(const QString &path, int kitaabs, int hadiths, int seed) {
    QProcess process;
    test_process::start(
        process, qEnvironmentVariable("DUSAR_BIN_DIR") + QStringLiteral("/dusarkalvora-cli"),
        {QStringLiteral("make-volume"), QStringLiteral("--out"), path, QStringLiteral("--kitaabs"),
         QString::number(kitaabs), QStringLiteral("--hadiths"), QString::number(hadiths),
         QStringLiteral("--seed"), QString::number(seed)});
    // A run over two minutes counts as failure. The exit status is checked first, since the exit
    // code means nothing after a crash.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

BookPayload book(std::int64_t id, const QString &title) {
    BookPayload payload;
    payload.id = id;
    payload.title = title;
    payload.description = title + QStringLiteral(". Second sentence.");
    return payload;
}

void pointAt(const QString &siteAddress) {
    // "api/" is appended as it is, so siteAddress must end with a slash.
    qputenv("DUSAR_API_BASE_URL", (siteAddress + QStringLiteral("api/")).toUtf8());
    qputenv("DUSAR_SITE_URL", siteAddress.toUtf8());
    DioOptions::reconfigure();
    DioOptionsV1::reconfigure();
}

void goOffline() {
    pointAt(QStringLiteral("http://127.0.0.1:9/"));
}

namespace {
// A Qt message handler is a plain function and cannot carry an object, so the lines live at file
// scope.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Lines of the program's own category are kept and not printed; the rest go on to the previous
    // handler.
    if (context.category && QByteArray(context.category) == dusarLog().categoryName()) {
        g_lines << message;
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

LogCapture::LogCapture() {
    g_lines.clear();
    // Only one capture may be alive at a time: a second would save capture() as its own previous
    // handler, and forwarding would then call itself.
    g_previous = qInstallMessageHandler(capture);
}
LogCapture::~LogCapture() {
    qInstallMessageHandler(g_previous);
}
QStringList LogCapture::lines() const {
    return g_lines;
}
void LogCapture::clear() {
    g_lines.clear();
}

} // namespace library_test
