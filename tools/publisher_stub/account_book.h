#pragma once

#include <QJsonObject>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

// The stand-in's accounts, sessions and confirmation codes. Safe to use from the server's
// worker threads.
class AccountBook {
public:
    struct Reply {
        int status = 200;
        QJsonObject body;
    };
    using Fields = std::multimap<std::string, std::string>;

    // announce receives the lines that a person needs (confirmation codes); it never receives
    // passwords or tokens.
    // accountsFile: where accounts are kept across restarts ("" keeps them in memory only). The
    // file holds salted password hashes, never passwords.
    AccountBook(bool testMode, std::function<void(const std::string &)> announce,
                std::string accountsFile = {});

    // The confirmation code of test mode.
    static constexpr const char *kTestCode = "12345";

    void addAccount(const std::string &login, const std::string &password,
                    const std::string &firstName, const std::string &lastName);
    // The login that token belongs to, when it is a live session.
    std::optional<std::string> loginOfToken(const std::string &token) const;

    // The account requests; token is the bearer token of the request ("" when none).
    Reply signIn(const Fields &fields);
    Reply signUp(const Fields &fields);
    Reply confirmSignUp(const Fields &fields);
    Reply forgotPassword(const Fields &fields);
    Reply confirmRecovery(const Fields &fields);
    Reply resetPassword(const Fields &fields);
    Reply changeLogin(const Fields &fields, const std::string &token);
    Reply confirmChangeLogin(const Fields &fields, const std::string &token);
    Reply deleteProfile(const std::string &token);
    Reply confirmDeletion(const Fields &fields, const std::string &token);

    static Reply failure(int status, int errorCode, const std::string &message);
    static Reply success(const std::string &message, QJsonObject payload = {});

private:
    struct Account {
        std::string salt;
        std::string passwordHash;
        std::string firstName;
        std::string lastName;
    };
    Account makeAccount(const std::string &password, const std::string &firstName,
                        const std::string &lastName);
    static std::string hashPassword(const std::string &password, const std::string &salt);
    static bool passwordMatches(const Account &account, const std::string &password);
    void setPassword(Account &account, const std::string &password);
    // Reads the accounts file, if any; writes it after every change (under the lock).
    void load();
    void save() const;
    struct Pending {
        Account account;
        std::string code;
    };
    struct LoginChange {
        std::string newLogin;
        std::string code;
    };

    std::string newToken();
    std::string newCode(const std::string &purpose, const std::string &login);
    std::optional<std::string> sessionLogin(const std::string &token) const;

    const bool _testMode;
    const std::string _accountsFile;
    const std::function<void(const std::string &)> _announce;
    mutable std::mutex _mutex;
    std::mt19937_64 _random;
    int _tokenCount = 0;
    std::map<std::string, Account> _accounts;
    std::map<std::string, std::string> _sessions; // token -> login
    std::map<std::string, Pending> _pendingSignUps;
    std::map<std::string, std::string> _recoveryCodes; // login -> code
    std::map<std::string, bool> _recoveryConfirmed;
    std::map<std::string, LoginChange> _loginChanges;  // old login -> change
    std::map<std::string, std::string> _deletionCodes; // login -> code
};
