/*
 * Runs the account dialogs inside a real navigator while a scripted server on this machine answers
 * their requests. A test calls startAccountServer() once, builds an AppHost, queues an answer,
 * acts on the widgets, then reads the recorded request with sentFields() or requestPath() and the
 * message with snackText(). The host and the dialogs meet through the global navigation key, so
 * one AppHost should live at a time.
 */
#pragma once

#include "../../unit/network/scripted_server.h"
#include "../widgets/widget_fixture.h"
#include "app_routes.h"

#include "core/wait_for.h"
#include "data/di/locator.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/network_setup.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/navigation/routes.h"
#include "utils/network/dio_options.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

inline const ScriptedServer::Headers kJsonHeaders{{"Content-Type", "application/json"}};

// The application's navigator with its real routes, showing one plain page, at the design size.
struct AppHost {
    AppHost() {
        ScreenUtil::instance().setSize(QSizeF(1440, 900));
        window.resize(1440, 900);
        navigator = new Navigator(appRoutes(), &window);
        navigator->setGeometry(window.rect());
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        navigator->push(page);
        navigationService().navigationKey = navigator;
        window.show();
    }
    // The navigator dies with the window, so the global key must not keep pointing at it.
    ~AppHost() { navigationService().navigationKey = nullptr; }
    template <typename T> T *top() const { return qobject_cast<T *>(navigator->top()); }

    QWidget window;
    // Not an owning pointer: the navigator is a child of window.
    Navigator *navigator = nullptr;
};

// Points the account service at a scripted loopback server.
// Also loads the translation tables, so that texts of keys are not the keys themselves.
inline ScriptedServer *startAccountServer(QObject *owner) {
    AppLocalization::instance().ensureInitialized();
    NetworkSetup::install();
    if (!di().isRegistered<AuthRepository>())
        di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
    auto *server = new ScriptedServer(owner);
    qputenv("DUSAR_API_BASE_URL", server->url().toUtf8());
    BaseOptions options = DioOptions::defaultOptions(QStringLiteral("v2/"));
    options.connectTimeout = 3000ms;
    options.receiveTimeout = 3000ms;
    DioOptions::reconfigure(options);
    return server;
}

// The form fields of a recorded request, decoded.
inline QMap<QString, QString> sentFields(const QByteArray &request) {
    // QUrlQuery leaves a plus alone, so pluses become blanks before decoding; a real plus travels
    // as %2B and survives: "a%2Bb+c" gives "a+b c".
    QUrlQuery query(QString::fromUtf8(ScriptedServer::body(request)).replace('+', ' '));
    QMap<QString, QString> fields;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        fields.insert(name, value);
    return fields;
}

inline QString requestPath(const QByteArray &request) {
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    return parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
}

inline QString snackText() {
    SnackBar *bar = SnackBar::current();
    return bar ? bar->text() : QString();
}

// Sets the text through the controller, without key events or focus.
inline void type(AppTextField *field, const QString &text) {
    field->controller()->setText(text);
}
