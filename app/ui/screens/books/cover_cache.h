#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpClient;

// The cover pictures of the library, kept by address in memory for the run and on disk across
// runs (one file per address in the per-user cache folder, written whole or not at all).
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
    QCoro::Task<QImage> fetch(QString url);
    // Forgets what is kept in memory (tests and the benchmark start from the disk).
    void clearMemory() { _memory.clear(); }

    // Whether url may be fetched at all.
    static bool fetchable(const QString &url);
    // The file that keeps the picture of url.
    QString fileOf(const QString &url) const;

private:
    CoverCache();


    QHash<QString, QImage> _memory;
    std::unique_ptr<HttpClient> _client;
};
