#include "data/models/bookmark_model.h"

#include "data/models/hadith_model.h"
#include "data/models/json_fields.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "utils/extensions/string_extensions.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <string>

namespace {
JsonFields::OrderedObject fields(const BookmarkModel &bookmark) {
    return {
        {QStringLiteral("hadithId"), QJsonValue(qint64(bookmark.hadithId))},
        {QStringLiteral("arContent"), bookmark.arContent},
        {QStringLiteral("uzContent"), bookmark.uzContent},
        {QStringLiteral("mainBookId"), bookmark.mainBookId
                                           ? QJsonValue(qint64(*bookmark.mainBookId))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("hadisNumber"), bookmark.hadisNumber},
        {QStringLiteral("bobNumber"), QJsonValue(qint64(bookmark.bobNumber))},
        {QStringLiteral("bookTitle"), bookmark.bookTitle},
    };
}

std::int64_t requireInt(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        throw JsonTypeError(std::string("type error: \"") + key + "\" is " +
                            JsonFields::typeName(value) + ", expected an integer");
    return JsonFields::intOr(object, key, 0);
}
} // namespace

BookmarkModel BookmarkModel::fromHadith(const HadithModel &hadith, std::int64_t volumeId,
                                        const KalvoraBaabModel &baab, const KitaabModel &kitaab) {
    BookmarkModel bookmark;
    bookmark.hadithId = hadith.id;
    bookmark.arContent = StringExtensions::arabicCardText(hadith.arContent);
    bookmark.uzContent = hadith.uzContent;
    bookmark.mainBookId = volumeId;
    bookmark.hadisNumber = hadith.hadisNr;
    bookmark.bobNumber = baab.baabNumber.toLongLong();
    bookmark.bookTitle = kitaab.uzTitlePlain.value_or(QString());
    return bookmark;
}

BookmarkModel BookmarkModel::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "BookmarkModel");
    BookmarkModel bookmark;
    bookmark.hadithId = requireInt(object, "hadithId");
    bookmark.arContent = JsonFields::requireText(object, "arContent");
    bookmark.uzContent = JsonFields::requireText(object, "uzContent");
    const QJsonValue book = object.value(QLatin1String("mainBookId"));
    if (!book.isUndefined() && !book.isNull())
        bookmark.mainBookId = JsonFields::intOr(object, "mainBookId", 0);
    bookmark.hadisNumber = JsonFields::requireText(object, "hadisNumber");
    bookmark.bobNumber = requireInt(object, "bobNumber");
    bookmark.bookTitle = JsonFields::requireText(object, "bookTitle");
    return bookmark;
}

std::optional<BookmarkModel> BookmarkModel::fromJsonText(const QString &text) {
    return fromJsonUtf8(text.toUtf8());
}

std::optional<BookmarkModel> BookmarkModel::fromJsonUtf8(const QByteArray &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return fromJson(document.object());
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

QJsonObject BookmarkModel::toJson() const {
    QJsonObject object;
    for (const auto &[key, value] : fields(*this))
        object.insert(key, value);
    return object;
}

QByteArray BookmarkModel::toJsonText() const {
    return JsonFields::orderedText(fields(*this));
}

QString BookmarkModel::identity() const {
    return identity(mainBookId, hadithId);
}

QString BookmarkModel::identity(std::optional<std::int64_t> mainBookId, std::int64_t hadithId) {
    return (mainBookId ? QString::number(*mainBookId) : QStringLiteral("null")) + u'_' +
           QString::number(hadithId);
}
