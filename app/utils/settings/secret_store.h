#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

// Raised once per run, the first time a secret could not be written to the protected storage
// and is held in memory instead, or when a read found the storage not answering (then only
// notAnswering() is raised).
class SecretStoreNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void heldInMemoryOnly();
    // Raised once per run, when a read found the storage there but not answering.
    void notAnswering();
};

// The platform's protected per-user secret storage (Secret Service on Linux, the Credential
// Store on Windows). Secrets never go to the preferences file or the debug log.
//
// Without a usable storage (none on the system, a locked keyring, access refused) a written
// secret is held in this process's memory instead: it reads back until the program ends or it
// is removed, and is never written anywhere else.
//
// A storage that is there but does not answer a read within the answer limit counts as missing
// for the rest of the run: that read and every later one give none (or what is held in memory)
// at once, writes go to memory, and the reader is told as when a write falls back. Writes have
// no limit of their own: storing may wait for the reader to unlock the keyring.
class SecretStore {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // How long a read waits for the storage's answer.
    static constexpr std::chrono::milliseconds kAnswerLimit{5000};
    static void setAnswerLimit(std::chrono::milliseconds limit);
    // Whether a read found the storage not answering in this run.
    static bool notAnswering();

    // Absent entries read as none, and so does everything once the storage has not answered;
    // every other failure throws Error. A secret held in memory is read from there.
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
