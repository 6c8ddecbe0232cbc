#pragma once

#include <QtGlobal>

#include <chrono>

// What the reply to one kind of request may cost the program. A server that sends a body
// without end, or sends it a byte at a time, must not take the program's memory or hold a
// request for minutes: past a limit the request fails as a lost connection would. Every limit
// lives here; tests shorten them with set().
enum class ReplyKind {
    Other,             // a request that names no kind of its own
    Catalogue,         // the catalogue list: about 1 MB for thousands of volumes
    Account,           // sign-in and the other account requests
    DownloadAddresses, // the file addresses of a volume
    VersionDocument,   // the site's version document
    Cover,             // a cover picture
    Refused,           // the body of any reply whose status the request does not accept
    VolumeFile,        // a volume's file, streamed to disk and never kept in memory
};

struct ReplyLimit {
    // The most body bytes kept in memory (zero: no ceiling; only for bodies that are streamed).
    qint64 maxBody = 0;
    // The longest the whole request may take, from its start to the last byte of its reply
    // (zero: no limit).
    std::chrono::milliseconds whole{0};
    // The longest silence while the reply arrives; zero leaves the client's own receive
    // time-out in charge.
    std::chrono::milliseconds silence{0};
};

class ReplyLimits {
public:
    ReplyLimits() = delete;

    static ReplyLimit of(ReplyKind kind);
    // Replaces the limit of one kind until reset().
    static void set(ReplyKind kind, ReplyLimit limit);
    // Back to the program's own limits.
    static void reset();
    // The program's own limit of a kind, whatever set() replaced.
    static ReplyLimit standard(ReplyKind kind);
    static const char *name(ReplyKind kind);
};
