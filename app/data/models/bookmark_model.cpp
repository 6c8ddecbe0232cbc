/*
 * Builds bookmark records from a hadith or from JSON, writes them back as JSON and derives the
 * text that identifies one. JSON text goes through fromJsonUtf8, which turns parse failures and
 * type errors into an empty result, while fromJson lets type errors reach its caller. The summary
 * path first cuts the two long texts out, counts their characters itself and hands the shortened
 * JSON to the same reader, so required fields follow one set of rules. Both writers take their
 * keys and values from one field list, so a new field must be added there as well as in fromJson.
 */
#include "data/models/bookmark_model.h"

#include "data/models/hadith_model.h"
#include "data/models/json_fields.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "utils/extensions/string_extensions.h"

#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cctype>
#include <cstring>

#include <string>

namespace {
// The body of a JSON string as Qt's JSON parser takes it: valid UTF-8, and a backslash followed
// by an ASCII character ("\\u" by four hexadecimal digits); the parser lets other escapes and
// control characters stand. Its length in characters (an escape counts as written), or -1.
qsizetype checkedStringBody(const char *begin, const char *end) {
    if (!QByteArrayView(begin, end - begin).isValidUtf8())
        return -1;
    qsizetype characters = 0;
    for (const char *p = begin; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            if (++p >= end || static_cast<unsigned char>(*p) >= 0x80)
                return -1;
            if (*p == 'u') {
                // p stands on the 'u' here, so the escape needs five bytes: the 'u' and its four
                // digits.
                if (end - p < 5)
                    return -1;
                for (int i = 1; i <= 4; ++i)
                    if (!std::isxdigit(static_cast<unsigned char>(p[i])))
                        return -1;
                p += 4;
            }
        }
        if ((c & 0xC0) != 0x80)
            ++characters;
    }
    return characters;
}

// The end of the JSON string whose body starts at begin: its closing quote, or end.
const char *stringEnd(const char *begin, const char *end) {
    const char *p = begin;
    while (p < end) {
        const void *found = std::memchr(p, '"', size_t(end - p));
        if (!found)
            return end;
        const char *quote = static_cast<const char *>(found);
        // Escaped when an odd number of backslashes stands before it.
        qsizetype backslashes = 0;
        // Stops at begin, so bytes before the body never count. One backslash before the quote
        // escapes it; two are an escaped backslash, and the quote closes the string.
        for (const char *b = quote - 1; b >= begin && *b == '\\'; --b)
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
        p = quote + 1;
    }
    return end;
}

// The one field list behind toJson and toJsonText. A bookmark without a volume gets an explicit
// null, which fromJson reads back as no volume.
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
    // Checked here because intOr is given 0 as its fallback, and a missing id must not pass for 0.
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
    // toLongLong gives 0 when the text is not a whole number.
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
    // The one optional field: a missing or null volume leaves mainBookId unset instead of
    // throwing.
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

std::optional<BookmarkModel::Summary> BookmarkModel::summaryFromJsonUtf8(const QByteArray &text) {
    // The text with the values of the top-level "arContent" and "uzContent" made empty strings
    // (once their bytes are checked): the JSON parser then reads a few hundred bytes, and checks
    // every other part exactly as it checks the whole text.
    Summary summary;
    QByteArray rest;
    rest.reserve(512);
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    // Start of the bytes not yet copied to rest. {"arContent":"abc","bobNumber":5} becomes
    // {"arContent":"","bobNumber":5}, with arabicLength 3.
    const char *copied = begin;
    int depth = 0;
    QByteArrayView lastString;
    QByteArrayView key;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (c == '"') {
            const char *bodyEnd = stringEnd(p + 1, end);
            if (bodyEnd == end)
                return std::nullopt;
            const QByteArrayView body(p + 1, bodyEnd - p - 1);
            qsizetype *length = nullptr;
            // Depth 1 is the outer object, so the same key inside a nested value is left for the
            // parser.
            if (depth == 1 && key == "arContent")
                length = &summary.arabicLength;
            else if (depth == 1 && key == "uzContent")
                length = &summary.uzbekLength;
            key = {};
            // The parser never sees the removed bytes, so they must be checked here or a broken
            // text would be accepted.
            if (length) {
                *length = checkedStringBody(body.begin(), body.end());
                if (*length < 0)
                    return std::nullopt;
                // Copies up to and including the opening quote; copying resumes at the closing
                // quote, which leaves an empty string.
                rest.append(copied, p + 1 - copied);
                copied = bodyEnd;
            }
            lastString = body;
            // Jumps to the closing quote, so braces and colons inside a string never change depth
            // or key.
            p = bodyEnd;
            continue;
        }
        // Whitespace keeps key and lastString, so a space on either side of the colon does not
        // hide the key.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // A string becomes a key once a colon follows it, and stays one just for the next token.
        key = c == ':' ? lastString : QByteArrayView();
        lastString = {};
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
    }
    rest.append(copied, end - copied);
    const std::optional<BookmarkModel> record = fromJsonUtf8(rest);
    if (!record)
        return std::nullopt;
    // The record's two long texts are empty here; their sizes are in arabicLength and uzbekLength.
    summary.record = *record;
    return summary;
}

QJsonObject BookmarkModel::toJson() const {
    QJsonObject object;
    // QJsonObject sorts its keys, so the field order survives only in toJsonText.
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

// Volume 3 and hadith 12 give "3_12"; without a volume it is "null_12", which stays distinct from
// volume 0.
QString BookmarkModel::identity(std::optional<std::int64_t> mainBookId, std::int64_t hadithId) {
    return (mainBookId ? QString::number(*mainBookId) : QStringLiteral("null")) + u'_' +
           QString::number(hadithId);
}
