/*
 * Keeps user accounts, sign-in sessions and pending confirmation codes, and answers each request
 * with a status and a JSON body. The request methods lock _mutex and then call helpers that expect
 * it to be held. Sign-up, password recovery, login change and deletion take several calls: the
 * first stores a code and announces it, a later one checks it and acts. Accounts are written to
 * the accounts file after a change, while sessions and codes live only in memory and end with the
 * process.
 */
#include "account_book.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPasswordDigestor>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {
// A missing field reads as an empty string, so the callers treat absent and empty input alike.
std::string field(const AccountBook::Fields &fields, const char *name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

QString q(const std::string &text) {
    return QString::fromStdString(text);
}

// The server's error codes.
constexpr int kTempUserNotFound = 7001;
constexpr int kWrongCode = 7003;
constexpr int kUnauthorized = 7005;
// Answers an empty login as well as a recovery request for a login that has no account.
constexpr int kWrongUser = 7006;
constexpr int kUserExists = 7007;
// Also sent when the sign-up password and its confirmation differ.
constexpr int kTooShort = 7012;
} // namespace

// Loads without the lock, as no other thread can reach the object while it is being constructed.
AccountBook::AccountBook(bool testMode, std::function<void(const std::string &)> announce,
                         std::string accountsFile)
    : _testMode(testMode), _accountsFile(std::move(accountsFile)), _announce(std::move(announce)),
      _random(std::random_device{}()) {
    load();
}

// The salt is hex text and is decoded first; the 32-byte key comes back as 64 hex digits. The
// accounts file does not record the hash, the 20000 rounds or the key length, so changing one of
// them makes the stored passwords stop matching.
std::string AccountBook::hashPassword(const std::string &password, const std::string &salt) {
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray::fromStdString(password),
        QByteArray::fromHex(QByteArray::fromStdString(salt)), 20000, 32);
    return key.toHex().toStdString();
}

bool AccountBook::passwordMatches(const Account &account, const std::string &password) {
    return hashPassword(password, account.salt) == account.passwordHash;
}

// Replaces salt and hash together, since a hash can only be checked with the salt it was made
// from. The 16 random bytes become 32 hex digits.
void AccountBook::setPassword(Account &account, const std::string &password) {
    QByteArray salt(16, Qt::Uninitialized);
    // The array starts uninitialised, so this loop has to fill each byte; the mask keeps the low
    // eight bits, for example 0x1234 gives 0x34.
    for (char &byte : salt)
        byte = static_cast<char>(_random() & 0xFF);
    account.salt = salt.toHex().toStdString();
    account.passwordHash = hashPassword(password, account.salt);
}

AccountBook::Account AccountBook::makeAccount(const std::string &password,
                                              const std::string &firstName,
                                              const std::string &lastName) {
    // Salt and hash stay empty until setPassword fills them. The order of the values follows the
    // fields of Account, as in load.
    Account account{{}, {}, firstName, lastName};
    setPassword(account, password);
    return account;
}

void AccountBook::load() {
    if (_accountsFile.empty())
        return;
    QFile file(QString::fromStdString(_accountsFile));
    if (!file.open(QIODevice::ReadOnly))
        return; // a first start: the file appears with the first account
    // Text that is not valid JSON, or has no "accounts" array, yields an empty array and so no
    // accounts.
    const QJsonArray accounts =
        QJsonDocument::fromJson(file.readAll()).object().value("accounts").toArray();
    for (const QJsonValue &value : accounts) {
        const QJsonObject object = value.toObject();
        const std::string login = object.value("login").toString().toStdString();
        // The login is the key of the map, so an entry without one cannot be kept.
        if (login.empty())
            continue;
        _accounts[login] = {object.value("salt").toString().toStdString(),
                            object.value("hash").toString().toStdString(),
                            object.value("first_name").toString().toStdString(),
                            object.value("last_name").toString().toStdString()};
    }
}

// Writes the whole book each time. The callers hold _mutex, so the accounts cannot change during
// the loop.
void AccountBook::save() const {
    if (_accountsFile.empty())
        return;
    QJsonArray accounts;
    for (const auto &[login, account] : _accounts)
        accounts.append(QJsonObject{{"login", q(login)},
                                    {"salt", q(account.salt)},
                                    {"hash", q(account.passwordHash)},
                                    {"first_name", q(account.firstName)},
                                    {"last_name", q(account.lastName)}});
    // QSaveFile writes to a temporary file and replaces the real one on commit, so an interrupted
    // save leaves the earlier accounts in place.
    QSaveFile file(QString::fromStdString(_accountsFile));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Limits access to the owner before the salts and hashes are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{"accounts", accounts}}).toJson());
    file.commit();
}

AccountBook::Reply AccountBook::failure(int status, int errorCode, const std::string &message) {
    return {status, QJsonObject{{"success", false},
                                {"display_message", q(message)},
                                {"error", q(message)},
                                {"errorCode", errorCode}}};
}

// The status is 200; signUp and changeLogin change it to 201 afterwards.
AccountBook::Reply AccountBook::success(const std::string &message, QJsonObject payload) {
    return {200, QJsonObject{{"success", true},
                             {"display_message", q(message)},
                             {"error", QJsonValue::Null},
                             {"payload", payload}}};
}

void AccountBook::addAccount(const std::string &login, const std::string &password,
                             const std::string &firstName, const std::string &lastName) {
    const std::lock_guard lock(_mutex);
    if (_accounts.count(login))
        return; // kept from the accounts file, with whatever password it has now
    _accounts[login] = makeAccount(password, firstName, lastName);
    save();
}

// Test mode counts up, giving "test-token-1", then "test-token-2", so tests can predict the
// tokens. Otherwise a token is 40 random hex digits.
std::string AccountBook::newToken() {
    if (_testMode)
        return "test-token-" + std::to_string(++_tokenCount);
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 40; ++i)
        token += digits[_random() % 16];
    return token;
}

// Only makes and announces the code; the caller has to store it for the confirming step. The
// callback runs while _mutex is held, so a slow one delays other requests.
std::string AccountBook::newCode(const std::string &purpose, const std::string &login) {
    // The remainder is 0 to 89999, so the sum always has five digits: 123456 leaves 33456 and
    // gives 43456.
    const std::string code =
        _testMode ? std::string(kTestCode) : std::to_string(10000 + _random() % 90000);
    _announce("code for " + purpose + " of " + login + ": " + code);
    return code;
}

// Does not lock, so the caller must hold _mutex. A token counts only while its login still has an
// account.
std::optional<std::string> AccountBook::sessionLogin(const std::string &token) const {
    const auto it = _sessions.find(token);
    if (token.empty() || it == _sessions.end() || !_accounts.count(it->second))
        return std::nullopt;
    return it->second;
}

// The locking form of sessionLogin, for callers outside the class's own request methods.
std::optional<std::string> AccountBook::loginOfToken(const std::string &token) const {
    const std::lock_guard lock(_mutex);
    return sessionLogin(token);
}

AccountBook::Reply AccountBook::signIn(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    const auto it = _accounts.find(login);
    // An unknown login and a wrong password get the same answer, so the reply does not tell which
    // one was wrong.
    if (it == _accounts.end() || !passwordMatches(it->second, field(fields, "password")))
        return failure(401, kUnauthorized, "Incorrect username or password.");
    const std::string token = newToken();
    // Adds a session beside the existing ones, so earlier tokens of this login stay valid.
    _sessions[token] = login;
    const Account &account = it->second;
    return success("Success",
                   QJsonObject{
                       {"token", q(token)},
                       {"username", q(login)},
                       {"first_name", q(account.firstName)},
                       {"last_name", account.lastName.empty() ? QJsonValue(QJsonValue::Null)
                                                              : QJsonValue(q(account.lastName))},
                   });
}

AccountBook::Reply AccountBook::signUp(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    const std::string password = field(fields, "password");
    if (login.empty())
        return failure(400, kWrongUser, "Invalid username");
    if (_accounts.count(login))
        return failure(400, kUserExists, "User already exists");
    // Four bytes is the shortest length accepted: "abc" is refused, "abcd" passes.
    if (password.size() <= 3 || password != field(fields, "confirm_password"))
        return failure(400, kTooShort, "Password too short or not confirmed");
    // The account waits here, its password already hashed, and cannot sign in until confirmSignUp
    // moves it to _accounts. Signing up again with the same login replaces both the waiting
    // account and its code.
    _pendingSignUps[login] = {
        makeAccount(password, field(fields, "first_name"), field(fields, "last_name")),
        newCode("sign-up", login)};
    Reply reply = success("Confirmation code sent", QJsonObject{{"username", q(login)}});
    reply.status = 201;
    return reply;
}

AccountBook::Reply AccountBook::confirmSignUp(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    const auto it = _pendingSignUps.find(login);
    if (it == _pendingSignUps.end())
        return failure(400, kTempUserNotFound, "User not found");
    // A wrong code leaves the waiting account in place, so the right code can still follow.
    if (it->second.code != field(fields, "code"))
        return failure(400, kWrongCode, "Invalid confirmation code");
    // Copy the account before the erase, which invalidates the iterator.
    _accounts[login] = it->second.account;
    _pendingSignUps.erase(it);
    save();
    return success("Registered");
}

AccountBook::Reply AccountBook::forgotPassword(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    if (!_accounts.count(login))
        return failure(400, kWrongUser, "User not found");
    _recoveryCodes[login] = newCode("password recovery", login);
    // A new code cancels an earlier confirmation, so the new code has to be confirmed before a
    // reset.
    _recoveryConfirmed[login] = false;
    return success("Confirmation code sent");
}

AccountBook::Reply AccountBook::confirmRecovery(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    const auto it = _recoveryCodes.find(login);
    if (it == _recoveryCodes.end())
        return failure(400, kTempUserNotFound, "User not found");
    if (it->second != field(fields, "code"))
        return failure(400, kWrongCode, "Invalid confirmation code");
    // The code itself stays until resetPassword removes it together with this mark.
    _recoveryConfirmed[login] = true;
    return success("Code confirmed");
}

AccountBook::Reply AccountBook::resetPassword(const Fields &fields) {
    const std::lock_guard lock(_mutex);
    const std::string login = field(fields, "username");
    const std::string password = field(fields, "password");
    // A login that never asked for recovery reads as false here, so a reset without the earlier
    // steps is refused.
    if (!_recoveryConfirmed[login] || !_accounts.count(login))
        return failure(401, kUnauthorized, "Unauthorized");
    // The confirmation survives this refusal, so a longer password can be sent without a new code.
    if (password.size() <= 3)
        return failure(400, kTooShort, "Password too short");
    setPassword(_accounts[login], password);
    save();
    // Uses up the recovery: another reset needs a new code and a new confirmation.
    _recoveryCodes.erase(login);
    _recoveryConfirmed.erase(login);
    return success("Password changed");
}

AccountBook::Reply AccountBook::changeLogin(const Fields &fields, const std::string &token) {
    const std::lock_guard lock(_mutex);
    const std::string oldLogin = field(fields, "old_username");
    const std::string newLogin = field(fields, "new_username");
    const auto session = sessionLogin(token);
    // The order matters: the session check proves that oldLogin has an account before
    // _accounts[oldLogin] is read, as indexing a missing login would create one.
    if (!session || *session != oldLogin ||
        !passwordMatches(_accounts[oldLogin], field(fields, "password")))
        return failure(401, kUnauthorized, "Unauthorized");
    if (newLogin.empty())
        return failure(400, kWrongUser, "Invalid username");
    if (_accounts.count(newLogin))
        return failure(400, kUserExists, "User already exists");
    // Filed under the old login, which confirmChangeLogin looks up, but announced for the new one.
    // A second request replaces the first.
    _loginChanges[oldLogin] = {newLogin, newCode("login change", newLogin)};
    Reply reply = success("Confirmation code sent");
    reply.status = 201;
    return reply;
}

AccountBook::Reply AccountBook::confirmChangeLogin(const Fields &fields, const std::string &token) {
    const std::lock_guard lock(_mutex);
    const std::string oldLogin = field(fields, "old_username");
    const auto session = sessionLogin(token);
    if (!session || *session != oldLogin)
        return failure(401, kUnauthorized, "Unauthorized");
    const auto it = _loginChanges.find(oldLogin);
    if (it == _loginChanges.end())
        return failure(400, kTempUserNotFound, "User not found");
    if (it->second.code != field(fields, "code"))
        return failure(400, kWrongCode, "Invalid confirmation code");
    const std::string newLogin = it->second.newLogin;
    _accounts[newLogin] = _accounts[oldLogin];
    // This cannot remove the entry just copied: changeLogin refuses a new login that is already in
    // the book, the old one included.
    _accounts.erase(oldLogin);
    save();
    // Moves the open sessions to the new login; otherwise sessionLogin would reject their tokens,
    // as the old login no longer has an account.
    for (auto &[sessionToken, login] : _sessions)
        if (login == oldLogin)
            login = newLogin;
    _loginChanges.erase(it);
    return success("Login changed");
}

AccountBook::Reply AccountBook::deleteProfile(const std::string &token) {
    const std::lock_guard lock(_mutex);
    const auto session = sessionLogin(token);
    if (!session)
        return failure(401, kUnauthorized, "Unauthorized");
    // The login comes from the session rather than from a field, so a token can only request
    // deletion of its own account.
    _deletionCodes[*session] = newCode("account deletion", *session);
    return success("Confirmation code sent");
}

AccountBook::Reply AccountBook::confirmDeletion(const Fields &fields, const std::string &token) {
    const std::lock_guard lock(_mutex);
    const auto session = sessionLogin(token);
    if (!session)
        return failure(401, kUnauthorized, "Unauthorized");
    const auto it = _deletionCodes.find(*session);
    // Unlike the other confirmations, a deletion that was never requested gets the same answer as
    // a wrong code.
    if (it == _deletionCodes.end() || it->second != field(fields, "code"))
        return failure(400, kWrongCode, "Invalid confirmation code");
    const std::string login = *session;
    _deletionCodes.erase(it);
    _accounts.erase(login);
    save();
    // Ends the sessions of the deleted login on all devices. Left in place, their tokens would
    // work again once someone registered the same login.
    std::erase_if(_sessions, [&](const auto &entry) { return entry.second == login; });
    return success("Account deleted");
}
