#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The account service: sign-in, sign-up and its code, password recovery, change of login and
// deletion of the account, each one request on the version-2 API client with a form body.
// Stateless; only login() stores anything.
//
// Failures: a failure of the HTTP client is thrown as a bare message text (MessageException):
// the reply's "errorCode" for a refused request ("7003"), else the transport message. Every
// other error passes through, except in signup(). Nothing is retried.
//
// A reply with a 2xx status other than the accepted ones is no failure: the operations that
// give a flag then give false, the others an empty map, and login() stores nothing.
class AuthRepository {
public:
    // The product's fixed request values.
    static constexpr const char *kType = "dusarkalvora";
    static constexpr const char *kVersion = "1.1.1";
    static constexpr const char *kOs = "windows";

    AuthRepository() = default;
    virtual ~AuthRepository() = default;
    AuthRepository(const AuthRepository &) = delete;
    AuthRepository &operator=(const AuthRepository &) = delete;

    // POST "auth". On status 200 reads the reply as LoginData (a reply that does not fit fails
    // with JsonTypeError before anything is stored), then stores, each write awaited: "loginData"
    // (the reply with its token emptied), "token" (secret store), "username", "first_name",
    // "last_name" (JSON null when the server sends null). Returns the reply body.
    QCoro::Task<QJsonObject> login(QString username, QString password);
    // POST "register"; 200 and 201 give the reply body. Any error other than a failure of the
    // HTTP client is written to the debug log and gives none.
    QCoro::Task<std::optional<QJsonObject>> signup(QString confirmPassword, QString firstName,
                                                   QString lastName, QString password,
                                                   QString phone, QString username);
    // POST "register/confirm": the reply's "success" value.
    QCoro::Task<QJsonValue> codeConfirmSignUp(QString username, QString code);
    // POST "user/forgot-password": the reply's "success" value.
    QCoro::Task<QJsonValue> forgotPassword(QString username);
    // POST "user/confirm": the reply's "success" value.
    QCoro::Task<QJsonValue> codeConfirm(QString username, QString code);
    // POST "user/reset-password" (after a confirmed recovery code): the reply's "success" value.
    QCoro::Task<QJsonValue> changePassword(QString username, QString password);
    // POST "user/change-username"; 200 and 201 give the reply body. usernameType is "email" or
    // "phone" and describes the current login.
    QCoro::Task<QJsonObject> editLogin(QString newUsername, QString oldUsername, QString password,
                                       QString usernameType);
    // POST "user/confirm-change-username": true on 200.
    QCoro::Task<bool> editLoginConfirm(QString code, QString oldUsername, QString usernameType);
    // DELETE "user/delete" without a body: true on 200.
    QCoro::Task<bool> deleteProfile();
    // POST "user/confirm-delete": true on 200.
    QCoro::Task<bool> deleteProfileConfirm(QString code);
};
