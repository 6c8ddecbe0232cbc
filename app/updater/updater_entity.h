#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

// The version texts of the publisher's three desktop programs on one operating system.
struct UpdaterVersion {
    QString kavrenta;
    QString musovrant;
    QString dusarkalvora;

    QJsonObject toJson() const;
    // "UpdaterVersion{kavrenta: ..., musovrant: ..., dusarkalvora: ...}"
    QString toString() const;
    bool operator==(const UpdaterVersion &) const = default;
};

// UpdaterVersion read from JSON: a missing or null key gives the empty text; a present value
// must be a text (JsonTypeError otherwise, also when json is not an object).
struct UpdaterVersionModel {
    static UpdaterVersion fromJson(const QJsonValue &json);
};

// The version document: the versions for Linux, macOS and Windows.
struct UpdaterEntity {
    UpdaterVersion linux_;
    UpdaterVersion mac;
    UpdaterVersion win;

    QJsonObject toJson() const;
    // "UpdaterEntity{linux: ..., mac: ..., win: ...}"
    QString toString() const;
    bool operator==(const UpdaterEntity &) const = default;

    // Whether the published Windows version of this product is newer than the running program
    // (its product version, cut at the first "+"). Throws like checkVersion.
    QCoro::Task<bool> hasUpdate() const;

    // Whether published is newer than installed: equal texts are not; otherwise the parts
    // between the dots compare as decimal numbers, position by position over the installed
    // version's parts. Throws VersionFormatError for a part that is not a number (an empty text
    // included) and VersionRangeError when the published version runs out of parts first.
    static bool checkVersion(const QString &installed, const QString &published);
    // The running program's version as the update check reads it.
    static QString installedVersion();
};

// UpdaterEntity read from JSON: a platform key that is missing or null gives three empty
// texts; a present value must be an object (JsonTypeError otherwise, also when json is not an
// object).
struct UpdaterModel {
    static UpdaterEntity fromJson(const QJsonValue &json);
};

struct VersionFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct VersionRangeError : std::out_of_range {
    using std::out_of_range::out_of_range;
};
