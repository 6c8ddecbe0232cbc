#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// Raised once per run, the first time a secret could not be written to the protected storage
// and is held in memory instead.
class SecretStoreNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void heldInMemoryOnly();
};

// The platform's protected per-user secret storage (Secret Service on Linux, the Credential
// Store on Windows). Secrets never go to the preferences file or the debug log.
//
// Without a usable storage (none on the system, a locked keyring, access refused) a written
// secret is held in this process's memory instead: it reads back until the program ends or it
// is removed, and is never written anywhere else.
class SecretStore {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Absent entries read as none; every other failure throws Error. A secret held in memory
    // is read from there.
    static QCoro::Task<std::optional<QString>> read(QString key);
    // Falls back to memory when the storage refuses the write; never throws for that.
    static QCoro::Task<> write(QString key, QString value);
    // Removing an absent entry is not an error. A secret held in memory is forgotten, and a
    // storage that cannot be reached then is no error either.
    static QCoro::Task<> remove(QString key);

    // Whether key is held in memory only.
    static bool heldInMemory(const QString &key);
    // True exactly once per run, after the first fallback to memory: whoever tells the reader
    // takes the notice, so the reader is told once.
    static bool takeInMemoryNotice();
    static SecretStoreNotices &notices();

    static QString serviceName();
};
