#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// The platform's protected per-user secret storage (Secret Service on Linux, the Credential
// Store on Windows). Secrets never go to the preferences file or the debug log.
class SecretStore {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Absent entries read as none; every other failure throws Error.
    static QCoro::Task<std::optional<QString>> read(QString key);
    static QCoro::Task<> write(QString key, QString value);
    // Removing an absent entry is not an error.
    static QCoro::Task<> remove(QString key);

    static QString serviceName();
};
