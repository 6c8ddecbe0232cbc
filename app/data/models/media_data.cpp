/*
 * Reads one download source from JSON and writes it back under the same three keys. A value that
 * does not fit throws, so no partly read record is returned.
 */
#include "data/models/media_data.h"

#include "data/models/json_fields.h"

MediaData MediaData::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "MediaData");
    MediaData data;
    data.tasIx = JsonFields::requireBool(object, "tas_ix");
    data.tasixUrl = JsonFields::requireText(object, "tasix_url");
    data.awsUrl = JsonFields::requireText(object, "aws_url");
    return data;
}

QJsonObject MediaData::toJson() const {
    return QJsonObject{
        {QStringLiteral("tas_ix"), tasIx},
        {QStringLiteral("tasix_url"), tasixUrl},
        {QStringLiteral("aws_url"), awsUrl},
    };
}
