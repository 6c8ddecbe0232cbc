#include "publisher_server.h"

#include "cover_image.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The most that a content provider hands to the sink in one call; the server calls the provider
// again for the rest.
constexpr std::size_t kPiece = 64 * 1024;

std::string json(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string json(const QJsonArray &array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// Also supplies the message texts of forced replies, which may carry a status not listed here: 302
// gives "Status" and 418 gives "Error".
const char *reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return status < 400 ? "Status" : "Error";
    }
}

// Gives "" when the header is absent or does not start with exactly "Bearer ", which the account
// requests take as no token. Spaces are dropped from the rest, so padding around the token does
// not matter.
std::string bearer(const httplib::Request &request) {
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string token = header.substr(prefix.size());
    token.erase(std::remove(token.begin(), token.end(), ' '), token.end());
    return token;
}

void reply(httplib::Response &response, const AccountBook::Reply &result) {
    response.status = result.status;
    response.set_content(json(result.body), "application/json");
}

std::string defaultTitle(std::int64_t id) {
    switch (id) {
    case 236:
        return "Саҳиҳул Сарвона";
    case 365:
        return "Саҳиҳи Толмир";
    case 366:
        return "Сунани Камрабод";
    default:
        return "Жилд " + std::to_string(id);
    }
}

// Accepts plain digits only, so signs, spaces and an empty text give no id. The limit of 18 digits
// keeps stoll from overflowing: the largest such number, 999999999999999999, is below the 64-bit
// maximum of about 9.22e18.
std::optional<std::int64_t> idOf(const std::string &text) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

std::shared_ptr<std::string> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    auto data = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>());
    return data;
}

// A whole SQLite database with a table of its own and none of a volume's.
std::shared_ptr<std::string> tableLessDatabase() {
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    std::shared_ptr<std::string> bytes;
    if (sqlite3_exec(db,
                     "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                     "INSERT INTO notes (text) VALUES ('not a volume'), ('nothing to read');",
                     nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_int64 size = 0;
        if (unsigned char *data = sqlite3_serialize(db, "main", &size, 0)) {
            bytes = std::make_shared<std::string>(reinterpret_cast<const char *>(data),
                                                  std::size_t(size));
            sqlite3_free(data);
        }
    }
    sqlite3_close(db);
    return bytes;
}

// The body served for the volume file at path, as the fault switches make it.
std::shared_ptr<std::string> volumeBody(const StubConfig &config, const std::string &path) {
    auto data = readFile(path);
    if (data && config.tableLess)
        data = tableLessDatabase();
    if (data && config.shortLength && *config.shortLength < data->size())
        data = std::make_shared<std::string>(data->substr(0, std::size_t(*config.shortLength)));
    return data;
}
} // namespace

PublisherServer::PublisherServer(StubConfig config,
                                 std::function<void(const std::string &)> announce)
    : _config(std::move(config)),
      _accounts(_config.testMode, std::move(announce), _config.accountsFile) {
    for (const StubConfig::Account &account : _config.accounts)
        _accounts.addAccount(account.login, account.password, "Demo", "Reader");
    _server.set_keep_alive_timeout(2);
    routes();
}

// Returns the port in use, or -1 on failure. It must succeed before run(), and it sets the _port
// from which the links in replies are built.
int PublisherServer::bind() {
    // Loopback only, whatever the port.
    if (_config.port == 0) {
        _port = _server.bind_to_any_port("127.0.0.1");
        return _port > 0 ? _port : -1;
    }
    _port = _config.port;
    return _server.bind_to_port("127.0.0.1", _config.port) ? _port : -1;
}

// A stop() that came before this call counts as a normal end, so nothing is served and the result
// is true. One that falls between this check and the start of listening is not seen here, which is
// why the caller repeats stop() until run() returns.
bool PublisherServer::run() {
    if (_stopping)
        return true;
    return _server.listen_after_bind();
}

void PublisherServer::stop() {
    {
        // The flag changes under the mutex that delay() waits with. Otherwise a worker could find
        // it unset, miss the notification and sleep for its whole delay.
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Delayed workers are woken first, so they can finish their requests while the server shuts
    // down.
    _stopped.notify_all();
    _server.stop();
}

void PublisherServer::release() {
    {
        const std::lock_guard lock(_mutex);
        _released = true;
    }
    _stopped.notify_all();
}

void PublisherServer::hold() {
    const std::lock_guard lock(_mutex);
    _released = false;
}

std::size_t PublisherServer::nextPiece(std::size_t offset, std::size_t limit,
                                       httplib::DataSink &sink) {
    std::size_t piece = std::min(kPiece, limit - offset);
    if (!_config.holdAfter)
        return piece;
    const std::size_t hold = static_cast<std::size_t>(*_config.holdAfter);
    if (offset < hold)
        return std::min(piece, hold - offset);
    std::unique_lock lock(_mutex);
    while (!_released && !_stopping) {
        // Woken by release() or stop(); now and then also to see whether the peer hung up
        // (a cancelled transfer must not keep a worker of the server for ever).
        _stopped.wait_for(lock, std::chrono::milliseconds(100));
        lock.unlock();
        const bool writable = sink.is_writable();
        lock.lock();
        if (!writable)
            return 0;
    }
    return _stopping ? 0 : piece;
}

// Holds up the calling worker for the configured time, or until stop() is called. The wait
// releases the mutex, so other workers can issue and check tickets meanwhile.
void PublisherServer::delay() {
    if (_config.delayMs <= 0)
        return;
    std::unique_lock lock(_mutex);
    _stopped.wait_for(lock, std::chrono::milliseconds(_config.delayMs),
                      [this] { return _stopping.load(); });
}

// Valid only after bind(): with a configured port of 0, the real number is known only then.
std::string PublisherServer::base() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/";
}

std::string PublisherServer::volumePath(std::int64_t id) const {
    // The name is built from the number alone, so a request can never leave the folder.
    return (fs::path(_config.volumesDir) / (std::to_string(id) + ".db")).string();
}

// Reads the folder afresh at each call. Only regular files with a numeric stem count, so 236.db is
// listed and notes.db is skipped. A folder that is unset, missing or cannot be opened gives an
// empty list.
std::vector<PublisherServer::Volume> PublisherServer::volumes() const {
    std::vector<Volume> found;
    std::error_code error;
    if (_config.volumesDir.empty() || !fs::is_directory(_config.volumesDir, error))
        return found;
    for (const auto &entry : fs::directory_iterator(_config.volumesDir, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".db")
            continue;
        if (const auto id = idOf(entry.path().stem().string()))
            found.push_back({*id, entry.path().string()});
    }
    // Directory order is unspecified; sorting keeps the catalogue in the same order from one
    // request to the next.
    std::sort(found.begin(), found.end(),
              [](const Volume &a, const Volume &b) { return a.id < b.id; });
    return found;
}

// Returns the entries keyed by the decimal text of their id, ready for lookup in catalogueEntry().
// A missing or malformed file gives an empty object, so the catalogue falls back to its defaults.
// Of two entries with the same id, the later one wins.
QJsonObject PublisherServer::sidecar() const {
    // catalogue.json: an array of objects, each with "id" and any catalogue keys to show.
    QJsonObject byId;
    QFile file(QString::fromStdString((fs::path(_config.volumesDir) / "catalogue.json").string()));
    if (_config.volumesDir.empty() || !file.open(QIODevice::ReadOnly))
        return byId;
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        // The id must be a JSON number: 236 is taken, while the string "236" is skipped.
        if (object.value("id").isDouble())
            byId.insert(QString::number(object.value("id").toInteger()), object);
    }
    return byId;
}

QJsonObject PublisherServer::catalogueEntry(const Volume &volume,
                                            const QJsonObject &sidecar) const {
    const QString id = QString::number(volume.id);
    const std::string title = defaultTitle(volume.id);
    // The cover route can draw a missing PNG but not a missing SVG, so the .svg link is given only
    // when that file exists.
    const bool svg = fs::exists(fs::path(_config.volumesDir) / (id.toStdString() + ".svg"));
    const QString cover = QString::fromStdString(base()) + "covers/" + id + (svg ? ".svg" : ".png");
    QJsonObject entry{
        {"id", QJsonValue(qint64(volume.id))},
        {"title", QString::fromStdString(title)},
        {"description", QString::fromStdString(title + " тўпламининг намуна жилди.")},
        {"image", cover},
        {"thumb", cover},
        {"lang", "uz"},
        {"mtype", "book"},
        {"friendly_url", "volume-" + id},
        {"contents", ""},
    };
    const QJsonObject own = sidecar.value(id).toObject();
    // Keys from the sidecar replace the defaults or add to them. An entry with only "id" and
    // "title" changes the title, while the description keeps the default one. The id is left out
    // because it comes from the file name and the download route depends on it.
    for (auto it = own.begin(); it != own.end(); ++it)
        if (it.key() != QLatin1String("id"))
            entry.insert(it.key(), it.value());
    return entry;
}

// Ties a new ticket to one volume. In test mode tickets are predictable, ticket-1, ticket-2 and so
// on, and the counter and the map are both changed under the lock.
std::string PublisherServer::issueTicket(std::int64_t id) {
    const std::lock_guard lock(_mutex);
    std::string ticket;
    if (_config.testMode) {
        ticket = "ticket-" + std::to_string(++_ticketCount);
    } else {
        // Each worker thread seeds its own generator once, on its first ticket.
        static thread_local std::mt19937_64 random{std::random_device{}()};
        std::ostringstream out;
        out << std::hex << random() << random();
        ticket = out.str();
    }
    _tickets[ticket] = id;
    return ticket;
}

// The ticket must have been issued for this very id. Checking does not use it up, so the same link
// can be fetched again.
bool PublisherServer::ticketValid(const std::string &ticket, std::int64_t id) const {
    const std::lock_guard lock(_mutex);
    const auto it = _tickets.find(ticket);
    return it != _tickets.end() && it->second == id;
}

void PublisherServer::serveVolume(const std::string &path, httplib::Response &response) {
    const auto data = volumeBody(_config, path);
    if (!data) {
        response.status = 404;
        return;
    }
    const std::size_t size = data->size();
    const std::size_t limit =
        _config.cutAfter ? std::min<std::size_t>(*_config.cutAfter, size) : size;
    const bool cut = limit < size;
    const char *type = "application/octet-stream";
    if (_config.noLength) {
        response.set_chunked_content_provider(
            type, [this, data, limit, cut](std::size_t offset, httplib::DataSink &sink) {
                if (offset >= limit) {
                    if (cut)
                        return false; // drop the connection before the last chunk
                    sink.done();
                    return true;
                }
                const std::size_t piece = nextPiece(offset, limit, sink);
                return piece > 0 && sink.write(data->data() + offset, piece);
            });
    } else {
        response.set_content_provider(
            size, type,
            [this, data, limit](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                if (offset >= limit)
                    return false; // the announced length is never reached
                const std::size_t piece = std::min(length, nextPiece(offset, limit, sink));
                return piece > 0 && sink.write(data->data() + offset, piece);
            });
    }
}

void PublisherServer::routes() {
    faultRoutes();
    catalogueRoutes();
    accountRoutes();
    siteRoutes();
}

void PublisherServer::faultRoutes() {
    _server.set_pre_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            delay();
            if (serveEndless(request, response))
                return httplib::Server::HandlerResponse::Handled;
            const auto forced = _config.statuses.find(request.path);
            if (forced == _config.statuses.end())
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = forced->second.status;
            if (forced->second.status != 204 && forced->second.status != 304) {
                QJsonObject body{{"success", forced->second.status < 300},
                                 {"display_message", reason(forced->second.status)},
                                 {"error", reason(forced->second.status)}};
                if (forced->second.errorCode)
                    body.insert("errorCode", *forced->second.errorCode);
                if (forced->second.status < 300)
                    body.insert("payload", QJsonArray());
                response.set_content(json(body), "application/json");
            }
            return httplib::Server::HandlerResponse::Handled;
        });
    _server.set_post_routing_handler(
        [this](const httplib::Request &request, httplib::Response &response) {
            drip(request, response);
        });
    _server.set_logger([](const httplib::Request &request, const httplib::Response &response) {
        // Paths only: tickets, tokens and passwords never reach the log.
        std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(),
                     response.status);
    });
}

void PublisherServer::catalogueRoutes() {
    _server.Get("/api/v2/kalvora", [this](const httplib::Request &, httplib::Response &response) {
        QJsonArray payload;
        const QJsonObject own = sidecar();
        for (const Volume &volume : volumes())
            payload.append(catalogueEntry(volume, own));
        response.set_content(json(QJsonObject{{"success", true},
                                              {"display_message", "OK"},
                                              {"error", QJsonValue::Null},
                                              {"payload", payload}}),
                             "application/json");
    });
    _server.Get(R"(/api/v1/download/(\d+))",
                [this](const httplib::Request &request, httplib::Response &response) {
                    if (!_accounts.loginOfToken(bearer(request))) {
                        reply(response, AccountBook::failure(401, 7005, "Unauthorized"));
                        return;
                    }
                    const auto id = idOf(request.matches[1]);
                    if (!id || !fs::is_regular_file(volumePath(*id))) {
                        reply(response, AccountBook::failure(404, 404, "Not found"));
                        return;
                    }
                    const std::string ticket = issueTicket(*id);
                    const std::string name = std::to_string(*id) + ".db?ticket=" + ticket;
                    const QJsonObject media{
                        {"tas_ix", _config.tasIx},
                        {"tasix_url", QString::fromStdString(base() + "files/tasix/" + name)},
                        {"aws_url", QString::fromStdString(base() + "files/aws/" + name)},
                    };
                    response.set_content(json(QJsonArray{media}), "application/json");
                });
    _server.Get(R"(/files/(aws|tasix)/(\d+)\.db)",
                [this](const httplib::Request &request, httplib::Response &response) {
                    const auto id = idOf(request.matches[2]);
                    if (!id || !ticketValid(request.get_param_value("ticket"), *id)) {
                        response.status = 403;
                        return;
                    }
                    serveVolume(volumePath(*id), response);
                });
    _server.Get(R"(/covers/(\d+)\.(png|svg))", [this](const httplib::Request &request,
                                                      httplib::Response &response) {
        const auto id = idOf(request.matches[1]);
        const std::string extension = request.matches[2];
        if (!id) {
            response.status = 404;
            return;
        }
        const std::string type = extension == "png" ? "image/png" : "image/svg+xml";
        const auto own = readFile(
            (fs::path(_config.volumesDir) / (std::to_string(*id) + "." + extension)).string());
        if (own && !_config.volumesDir.empty())
            response.set_content(*own, type);
        else if (extension == "png")
            response.set_content(CoverImage::png(*id), type);
        else
            response.status = 404;
    });
}

void PublisherServer::accountRoutes() {
    const auto form = [this](const char *path, auto operation) {
        _server.Post(
            std::string("/api/v2/") + path,
            [this, operation](const httplib::Request &request, httplib::Response &response) {
                reply(response, operation(_accounts, request.params, bearer(request)));
            });
    };
    form("auth", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.signIn(fields);
    });
    form("register", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.signUp(fields);
    });
    form("register/confirm", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.confirmSignUp(fields);
    });
    form("user/forgot-password", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.forgotPassword(fields);
    });
    form("user/confirm", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.confirmRecovery(fields);
    });
    form("user/reset-password", [](AccountBook &book, const auto &fields, const std::string &) {
        return book.resetPassword(fields);
    });
    form("user/change-username",
         [](AccountBook &book, const auto &fields, const std::string &token) {
             return book.changeLogin(fields, token);
         });
    form("user/confirm-change-username",
         [](AccountBook &book, const auto &fields, const std::string &token) {
             return book.confirmChangeLogin(fields, token);
         });
    form("user/confirm-delete",
         [](AccountBook &book, const auto &fields, const std::string &token) {
             return book.confirmDeletion(fields, token);
         });
    _server.Delete("/api/v2/user/delete",
                   [this](const httplib::Request &request, httplib::Response &response) {
                       reply(response, _accounts.deleteProfile(bearer(request)));
                   });
}

void PublisherServer::siteRoutes() {
    _server.Get("/version.json", [this](const httplib::Request &, httplib::Response &response) {
        const auto versions = [](const std::string &own) {
            return QJsonObject{{"kavrenta", "1.4.0"},
                               {"musovrant", "1.2.0"},
                               {"dusarkalvora", QString::fromStdString(own)}};
        };
        response.set_content(json(QJsonObject{{"linux", versions(_config.publishedVersion)},
                                              {"mac", versions(_config.publishedVersion)},
                                              {"win", versions(_config.publishedVersion)}}),
                             "application/json");
    });
    _server.Get("/download", [this](const httplib::Request &, httplib::Response &response) {
        response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<title>Dusar kalvora</title></head><body><h1>Dusar kalvora</h1>"
                             "<p>Version " +
                                 _config.publishedVersion +
                                 " of the reader can be downloaded here.</p></body></html>",
                             "text/html; charset=utf-8");
    });
}

bool PublisherServer::pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(_mutex);
    return !_stopped.wait_for(lock, pause, [this] { return _stopping.load(); });
}

bool PublisherServer::serveEndless(const httplib::Request &request, httplib::Response &response) {
    const auto endless = _config.endlessBodies.find(request.path);
    if (endless == _config.endlessBodies.end())
        return false;
    response.status = endless->second;
    // A catalogue that never closes its list, in pieces as fast as the client takes them.
    auto piece = std::make_shared<std::string>();
    while (piece->size() < kPiece)
        *piece += R"({"id":1,"title":"Жилд","description":"Бир жилд."},)";
    // With a parameter in its type the body goes out uncompressed: every byte counts as sent.
    response.set_chunked_content_provider(
        "application/json; charset=utf-8",
        [this, piece](std::size_t offset, httplib::DataSink &sink) {
            if (_stopping)
                return false;
            if (offset == 0) {
                static const std::string head =
                    R"({"success":true,"display_message":"OK","error":null,"payload":[)";
                return sink.write(head.data(), head.size());
            }
            return sink.write(piece->data(), piece->size());
        });
    return true;
}

void PublisherServer::drip(const httplib::Request &request, httplib::Response &response) {
    const auto drip = _config.drips.find(request.path);
    if (drip == _config.drips.end())
        return;
    const std::chrono::milliseconds each(drip->second);
    if (response.content_provider_) {
        // A provided body (a volume file): one byte per call of its own provider.
        auto inner = response.content_provider_;
        response.content_provider_ = [this, inner, each](std::size_t offset, std::size_t length,
                                                         httplib::DataSink &sink) {
            if (offset > 0 && !pause(each))
                return false;
            return inner(offset, std::min<std::size_t>(length, 1), sink);
        };
        return;
    }
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const std::string type = response.get_header_value("Content-Type");
    response.headers.erase("Content-Type");
    response.set_content_provider(
        body->size(), type.empty() ? "application/octet-stream" : type,
        [this, body, each](std::size_t offset, std::size_t, httplib::DataSink &sink) {
            if (offset > 0 && !pause(each))
                return false;
            return sink.write(body->data() + offset, 1);
        });
}
