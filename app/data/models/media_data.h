#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One element of the reply to the volume download request: where the volume file can be fetched.
struct MediaData {
    bool tasIx = false;
    QString tasixUrl;
    QString awsUrl;

    // "tas_ix" (boolean), "tasix_url" and "aws_url" (texts) are required; other keys are
    // ignored. Throws JsonTypeError when one does not fit.
    static MediaData fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    // The address to fetch: "tasix_url" when "tas_ix" is true, else "aws_url".
    const QString &sourceUrl() const { return tasIx ? tasixUrl : awsUrl; }

    bool operator==(const MediaData &) const = default;
};
