#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// Raised on every SharedPref::save, before the write. Holds the number 0.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return 0; }

Q_SIGNALS:
    void changed();
};

// The program's settings layer. Values other than doubles are stored as their JSON text.
// Every operation on the key "token" goes to the protected secret store instead.
class SharedPref {
public:
    // Thrown by read() when the stored text is not valid JSON.
    struct FormatError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    static QCoro::Task<> save(QString key, QJsonValue value);
    // An absent key and a stored JSON null both read as none. A token that cannot be read from
    // the secret store (none there, or it refuses) reads as none, with one line in the debug log.
    static QCoro::Task<std::optional<QJsonValue>> read(QString key);
    static QCoro::Task<> saveDouble(QString key, double value);
    static QCoro::Task<std::optional<double>> readDouble(QString key);
    // Never throws: answers whether the key is gone. A failure (the secret store refuses, the
    // bookmark list's file cannot be written) is written to the debug log, so that a caller
    // removing several keys (signing out) can finish every other step and report this one.
    static QCoro::Task<bool> remove(QString key);

    // Reads a text setting, with none (or a non-text value) as "".
    static QCoro::Task<QString> readText(QString key);

    static ChangeNotifier &onChange();

    // The JSON text of value, and back; decode throws FormatError on invalid text.
    static QString encode(const QJsonValue &value);
    static QJsonValue decode(const QString &text);

    static constexpr const char *kTokenKey = "token";
};
