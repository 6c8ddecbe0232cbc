#pragma once

#include "account_book.h"
#include "stub_config.h"

#include <httplib.h>

#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The stand-in for the publisher's API server and web site, on 127.0.0.1 only.
//   API (base address http://127.0.0.1:P/api/):
//     GET  api/v2/kalvora                 the catalogue (MediaList envelope)
//     GET  api/v1/download/<id>           file addresses of a volume; needs a bearer token
//     POST api/v2/auth, register, register/confirm, user/forgot-password, user/confirm,
//          user/reset-password, user/change-username, user/confirm-change-username,
//          user/confirm-delete;  DELETE api/v2/user/delete
//   Files:  GET files/aws/<id>.db?ticket=T and files/tasix/<id>.db?ticket=T (tickets come from
//           the download reply), GET covers/<id>.png or .svg
//   Site (address http://127.0.0.1:P/): GET version.json, GET download
class PublisherServer {
public:
    PublisherServer(StubConfig config, std::function<void(const std::string &)> announce);

    // Binds 127.0.0.1 on the configured port (any free one for 0); returns the port, or -1.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread; also ends pending delays and held bodies.
    void stop();
    // Lets held volume bodies go on (release) or holds the next ones at the mark again (hold).
    // Safe from any thread.
    void release();
    void hold();

private:
    struct Volume {
        std::int64_t id = 0;
        std::string path;
    };

    void routes();
    // The switches that make the server misbehave (forced statuses, delays, endless or dripped
    // bodies), and the log.
    void faultRoutes();
    // The catalogue, download links, volume files and covers.
    void catalogueRoutes();
    void accountRoutes();
    // The web site's version list and download page.
    void siteRoutes();
    std::vector<Volume> volumes() const;
    QJsonObject sidecar() const;
    QJsonObject catalogueEntry(const Volume &volume, const QJsonObject &sidecar) const;
    std::string base() const;
    std::string volumePath(std::int64_t id) const;
    std::string issueTicket(std::int64_t id);
    bool ticketValid(const std::string &ticket, std::int64_t id) const;
    void serveVolume(const std::string &path, httplib::Response &response);
    // How much of a volume body to send from offset on (at most to limit), stopping at the
    // hold mark; waits there until release. 0 means the transfer is to end (stopping, or the
    // peer went away while held).
    std::size_t nextPiece(std::size_t offset, std::size_t limit, httplib::DataSink &sink);
    // Waits the configured delay; returns early when the server stops.
    void delay();
    // A misbehaving server (--endless-body, --drip).
    bool serveEndless(const httplib::Request &request, httplib::Response &response);
    void drip(const httplib::Request &request, httplib::Response &response);
    // Waits pause; false when the server stops first.
    bool pause(std::chrono::milliseconds pause);

    StubConfig _config;
    AccountBook _accounts;
    httplib::Server _server;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    bool _released = false;
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    std::map<std::string, std::int64_t> _tickets;
    std::uint64_t _ticketCount = 0;
};
