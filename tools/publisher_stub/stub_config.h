#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The command line of the stand-in.
struct StubConfig {
    struct Account {
        std::string login;
        std::string password;
    };
    struct ForcedStatus {
        int status = 0;
        std::optional<int> errorCode;
    };

    int port = 0;                                 // 0: any free port
    std::string volumesDir;                       // folder of <id>.db files (and catalogue.json)
    std::vector<Account> accounts;                // empty: the demo account
    int delayMs = 0;                              // before every response
    std::map<std::string, ForcedStatus> statuses; // request path -> status
    bool noLength = false;                        // volume files chunked, without Content-Length
    std::optional<std::uint64_t> cutAfter;        // volume bodies end after this many bytes
    // Volume bodies stop after this many bytes while they are held (from the start, and again
    // after "hold" on standard input) until "release", so a transfer can be watched or cancelled
    // half-way on a machine of any speed.
    std::optional<std::uint64_t> holdAfter;
    bool testMode = false;    // fixed tokens and confirmation codes
    std::string accountsFile; // accounts kept here across restarts
    bool tasIx = false;       // download replies point at the "tasix" address
    std::string publishedVersion = "2.0.0";
    // A misbehaving server: request path -> status of a reply whose body never ends.
    std::map<std::string, int> endlessBodies;
    // Request path -> pause in ms before each byte of its reply body.
    std::map<std::string, int> drips;
    std::optional<std::uint64_t> shortLength; // volume bodies: their first N bytes, announced
    bool tableLess = false;                   // volume bodies: a database without their tables

    static const Account &demoAccount();

    // Throws std::invalid_argument with a message for the user on a bad command line; returns
    // none when help was asked for (the usage text is then on out).
    static std::optional<StubConfig> parse(const std::vector<std::string> &args, std::string &out);
    static std::string usage();
};
