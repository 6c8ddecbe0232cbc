/*
 * Runs the account requests: sign-in, registration, password reset, login change and account
 * deletion. Each method builds its form and awaits send, directly or through post, which sets up
 * fresh options and turns the client's HttpClientError into a MessageException. The reply is then
 * reduced to what the method returns: the whole object, its "success" value, or whether the status
 * was 200. Only login writes settings. Nothing is remembered between a request and the one that
 * confirms it, so the caller passes the needed fields again.
 */
#include "data/repositories/auth_repository.h"

#include "core/logging.h"
#include "data/models/login_data.h"
#include "utils/network/dio_exceptions.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_error.h"
#include "utils/network/message_exception.h"
#include "utils/settings/shared_pref.h"

#include <exception>

namespace {
using Field = QPair<QString, QString>;

// The name is read as Latin-1 and must stay within that range; the value may be any Unicode text.
Field field(const char *name, const QString &value) {
    return {QString::fromLatin1(name), value};
}

// One request on the version-2 client with freshly built options. A failure of the client
// becomes its bare message text.
QCoro::Task<HttpResponse> send(QByteArray method, QString path, std::optional<FormBody> body) {
    // The options are awaited inside the try as well, so an HttpClientError raised while building
    // them is translated too. Exceptions of other types pass through unchanged.
    try {
        RequestOptions options = co_await DioOptions::option();
        options.reply = ReplyKind::Account;
        // Any method other than "DELETE" goes out as a POST. A DELETE hands a missing body on as
        // missing, while a POST replaces it with an empty form.
        if (method == "DELETE")
            co_return co_await DioOptions::client().deleteResource(path, std::move(body), options);
        // Named, not a temporary of the awaited call: GCC 12 does not destroy such a temporary
        // when the awaited call throws (a refused request), and the form's texts leaked.
        FormBody form = body.value_or(FormBody{});
        co_return co_await DioOptions::client().post(path, std::move(form), options);
    } catch (const HttpClientError &error) {
        throw MessageException(DioExceptions::shownMessage(error));
    }
}

// Parameters are taken by value, here and in the methods below: the coroutine's frame then holds
// its own copies, whereas a reference could dangle once the caller moves on during a suspension.
QCoro::Task<HttpResponse> post(QString path, FormBody body) {
    co_return co_await send("POST", std::move(path), std::move(body));
}

// The reply's "success" value on 200, an empty map for another 2xx status.
QJsonValue successValue(const HttpResponse &response) {
    if (response.statusCode != 200)
        return QJsonObject{};
    // A body that is not an object reads as an empty one, and a missing key gives an undefined
    // value, so neither throws. With status 200, {"success": true} gives true; with 201 the same
    // body has already given an empty object.
    return response.data.toObject().value(QStringLiteral("success"));
}
} // namespace

// The reply is parsed before the first write, so one that does not fit LoginData throws
// JsonTypeError with no setting changed. A status other than 200 stores nothing either and gives
// an empty object.
QCoro::Task<QJsonObject> AuthRepository::login(QString username, QString password) {
    FormBody body{field("username", username), field("password", password), field("type", kType),
                  field("version", kVersion), field("os", kOs)};
    const HttpResponse response = co_await post(QStringLiteral("auth"), std::move(body));
    if (response.statusCode != 200)
        co_return QJsonObject{};
    const LoginData data = LoginData::fromJson(response.data);
    LoginData stored = data;
    // The record saved under "loginData" carries an empty token. The real one is taken from data,
    // which stays intact, and is saved under kTokenKey alone.
    stored.payload.token.clear();
    // Keys and values are made before each write: the compiler mishandles temporaries that
    // live across a suspension.
    const QString loginDataKey = QStringLiteral("loginData");
    const QJsonValue loginData = stored.toJson();
    const QString tokenKey = QString::fromLatin1(SharedPref::kTokenKey);
    const QJsonValue token = data.payload.token;
    const QString usernameKey = QStringLiteral("username");
    const QJsonValue usernameValue = data.payload.username;
    const QString firstNameKey = QStringLiteral("first_name");
    const QJsonValue firstName = data.payload.firstName;
    const QString lastNameKey = QStringLiteral("last_name");
    // The last name is saved even when there is none, as null, so the write is not skipped and an
    // earlier reader's name is not left standing.
    QJsonValue lastName(QJsonValue::Null);
    if (data.payload.lastName)
        lastName = *data.payload.lastName;
    co_await SharedPref::save(loginDataKey, loginData);
    co_await SharedPref::save(tokenKey, token);
    co_await SharedPref::save(usernameKey, usernameValue);
    co_await SharedPref::save(firstNameKey, firstName);
    co_await SharedPref::save(lastNameKey, lastName);
    co_return response.data.toObject();
}

// Has three outcomes besides a MessageException: the reply object for 200 or 201, an empty object
// for another status, and none when a different standard exception was caught and logged. Callers
// must keep the last two apart.
QCoro::Task<std::optional<QJsonObject>> AuthRepository::signup(QString confirmPassword,
                                                               QString firstName, QString lastName,
                                                               QString password, QString phone,
                                                               QString username) {
    try {
        FormBody body{field("username", username),
                      field("password", password),
                      field("confirm_password", confirmPassword),
                      field("first_name", firstName),
                      field("last_name", lastName),
                      field("phone", phone),
                      field("type", kType),
                      field("version", kVersion),
                      field("os", kOs)};
        const HttpResponse response = co_await post(QStringLiteral("register"), std::move(body));
        if (response.statusCode != 200 && response.statusCode != 201)
            co_return QJsonObject{};
        co_return response.data.toObject();
    } catch (const MessageException &) {
        throw;
    } catch (const std::exception &error) {
        // The registration carries on as after a success; the reason goes to the debug log.
        qCDebug(dusarLog).noquote() << QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

// Gives the "success" value as received, whatever its JSON type, so callers have to check the type
// and not just that a value came back.
QCoro::Task<QJsonValue> AuthRepository::codeConfirmSignUp(QString username, QString code) {
    FormBody body{field("username", username), field("code", code), field("os", kOs)};
    const HttpResponse response =
        co_await post(QStringLiteral("register/confirm"), std::move(body));
    co_return successValue(response);
}

// The reset takes three requests: this one, codeConfirm and changePassword. The code travels only
// with the second; the third sends the username and the new password, so the same username must be
// used throughout.
QCoro::Task<QJsonValue> AuthRepository::forgotPassword(QString username) {
    FormBody body{field("username", username), field("type", kType)};
    const HttpResponse response =
        co_await post(QStringLiteral("user/forgot-password"), std::move(body));
    co_return successValue(response);
}

QCoro::Task<QJsonValue> AuthRepository::codeConfirm(QString username, QString code) {
    FormBody body{field("username", username), field("code", code)};
    const HttpResponse response = co_await post(QStringLiteral("user/confirm"), std::move(body));
    co_return successValue(response);
}

QCoro::Task<QJsonValue> AuthRepository::changePassword(QString username, QString password) {
    FormBody body{field("username", username), field("password", password)};
    const HttpResponse response =
        co_await post(QStringLiteral("user/reset-password"), std::move(body));
    co_return successValue(response);
}

QCoro::Task<QJsonObject> AuthRepository::editLogin(QString newUsername, QString oldUsername,
                                                   QString password, QString usernameType) {
    FormBody body{field("new_username", newUsername), field("old_username", oldUsername),
                  field("password", password), field("username_type", usernameType),
                  field("type", kType)};
    const HttpResponse response =
        co_await post(QStringLiteral("user/change-username"), std::move(body));
    // 201 counts as success here, as in signup, but not in login or successValue.
    if (response.statusCode != 200 && response.statusCode != 201)
        co_return QJsonObject{};
    co_return response.data.toObject();
}

// Repeats the old username and the username type given to editLogin; the new username is not sent
// again.
QCoro::Task<bool> AuthRepository::editLoginConfirm(QString code, QString oldUsername,
                                                   QString usernameType) {
    FormBody body{field("code", code), field("old_username", oldUsername),
                  field("username_type", usernameType)};
    const HttpResponse response =
        co_await post(QStringLiteral("user/confirm-change-username"), std::move(body));
    // The status alone decides: a "success" value in the body is not looked at, and 201 gives
    // false.
    co_return response.statusCode == 200;
}

// False means a reply with a status other than 200; a failure of the client arrives as a
// MessageException instead.
QCoro::Task<bool> AuthRepository::deleteProfile() {
    const HttpResponse response =
        co_await send("DELETE", QStringLiteral("user/delete"), std::nullopt);
    co_return response.statusCode == 200;
}

// The code is the form's only field; no username goes with it.
QCoro::Task<bool> AuthRepository::deleteProfileConfirm(QString code) {
    FormBody body{field("code", code)};
    const HttpResponse response =
        co_await post(QStringLiteral("user/confirm-delete"), std::move(body));
    co_return response.statusCode == 200;
}
