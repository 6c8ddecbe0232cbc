#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

struct HadithModel;
struct KalvoraBaabModel;
struct KitaabModel;

// One bookmark: a self-contained copy of what the bookmarks page needs to show a hadith again.
// Stored as its JSON text in the setting "bookmarkedHadiths" (BookmarkStore).
struct BookmarkModel {
    std::int64_t hadithId = 0;
    // The Arabic text as the card shows it (StringExtensions::arabicCardText of ar_content).
    QString arContent;
    // uz_content as stored: Cyrillic, HTML, no underlining.
    QString uzContent;
    // The volume id (that of a collection, data/models/collections.h); none for old entries.
    std::optional<std::int64_t> mainBookId;
    QString hadisNumber;
    std::int64_t bobNumber = 0;
    QString bookTitle;

    // The record a hadith card prepares for the hadith of baab in kitaab of volume volumeId.
    static BookmarkModel fromHadith(const HadithModel &hadith, std::int64_t volumeId,
                                    const KalvoraBaabModel &baab, const KitaabModel &kitaab);
    // Keys "hadithId", "arContent", "uzContent", "mainBookId", "hadisNumber", "bobNumber",
    // "bookTitle". "mainBookId" may be missing or null; any other key missing, null or of
    // another type throws JsonTypeError, as does a json that is not an object.
    static BookmarkModel fromJson(const QJsonValue &json);
    // One stored text; none when it is not JSON text of the record.
    static std::optional<BookmarkModel> fromJsonText(const QString &text);
    // The same from the text's UTF-8 bytes.
    static std::optional<BookmarkModel> fromJsonUtf8(const QByteArray &text);

    // A stored text read without its two long texts: the record with arContent and uzContent
    // left empty, and their lengths in characters (escapes counted as written). Only the texts'
    // bytes are checked (UTF-8, JSON escapes), not converted, so a long list is read at a small
    // part of the cost of decoding it; a text gives a summary exactly when fromJsonUtf8 gives a
    // record, and then the same record but for the two texts.
    struct Summary;
    static std::optional<Summary> summaryFromJsonUtf8(const QByteArray &text);
    QJsonObject toJson() const;
    // Compact JSON text, keys in the order above, a missing mainBookId as null.
    QByteArray toJsonText() const;

    // mainBookId in decimal (or "null"), "_", hadithId in decimal: 236_1047. Two bookmarks with
    // the same identity are the same bookmark.
    QString identity() const;
    static QString identity(std::optional<std::int64_t> mainBookId, std::int64_t hadithId);

    bool operator==(const BookmarkModel &) const = default;
};

struct BookmarkModel::Summary {
    BookmarkModel record;
    qsizetype arabicLength = 0;
    qsizetype uzbekLength = 0;
};
