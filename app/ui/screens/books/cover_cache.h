#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>
#include <optional>

class CancelToken;
class HttpClient;

// A fetch's turn to go: given once, when a place is free for it or it is no longer wanted.
class CoverTurn : public QObject {
    Q_OBJECT
public:
    bool granted = false;
    void give() {
        if (_given)
            return;
        _given = true;
        Q_EMIT given();
    }
Q_SIGNALS:
    void given();

private:
    bool _given = false;
};

// The cover pictures of the library, kept by address on disk across runs (one file per address
// in the per-user cache folder, written whole or not at all) and, up to a bounded number of
// bytes, in memory (the pictures used last). At most kMaxFetches pictures are fetched at once;
// later fetches wait their turn in the order they were asked for.
class CoverCache {
public:
    static CoverCache &instance();
    ~CoverCache();

    // The folder of the kept pictures.
    QString folder() const;
    // The picture of url from memory or disk, at once; none when it has not been kept.
    std::optional<QImage> cached(const QString &url);
    // Fetches url (http or https only, no sign-in token, no redirect to another scheme), keeps
    // and returns the picture. Throws when the address is not http(s), the transfer fails or the
    // body is not a picture.
    // A fetch whose token is cancelled while it waits leaves without a request.
    QCoro::Task<QImage> fetch(QString url);
    QCoro::Task<QImage> fetch(QString url, CancelToken cancelToken);
    // Forgets what is kept in memory (tests and the benchmark start from the disk).
    void clearMemory() { _memory.clear(); }

    static constexpr int kMaxFetches = 4;
    // What kept pictures may take in memory, in bytes.
    static constexpr qsizetype kMemoryBytes = 64 * 1024 * 1024;
    // The fetches sent and not yet answered, and the ones waiting for their turn.
    int fetchesRunning() const { return _running; }
    int fetchesWaiting() const { return int(_queue.size()); }

    // Whether url may be fetched at all.
    static bool fetchable(const QString &url);
    // The file that keeps the picture of url.
    QString fileOf(const QString &url) const;

private:
    CoverCache();

    void _keep(const QString &url, const QImage &image);
    // Gives the first waiting fetch its place when one is free.
    void _grantNext();

    QCache<QString, QImage> _memory{kMemoryBytes};
    std::unique_ptr<HttpClient> _client;
    // Places taken by fetches under way or granted to a waiting one.
    int _running = 0;
    // The fetches waiting, in the order they came.
    std::deque<CoverTurn *> _queue;
};
