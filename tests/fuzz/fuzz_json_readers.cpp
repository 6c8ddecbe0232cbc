/*
 * Parses one input as JSON and hands it to the catalogue reader or the version reader, as its
 * first byte selects. What a reader accepts must survive being written to JSON and read again, and
 * version comparisons must not contradict themselves; a broken rule aborts the process. The
 * counters in g_stats show how far the inputs got.
 */
#include "fuzz_json_readers.h"

#include "data/models/json_fields.h"
#include "data/models/media_list.h"
#include "updater/updater_entity.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <cstdlib>

namespace {
FuzzJsonStats g_stats;

void check(bool holds, const char *invariant) {
    if (!holds) {
        std::fprintf(stderr, "JSON reader invariant broken: %s\n", invariant);
        std::abort();
    }
}

// Any JSON value at the top level, as the HTTP client decodes a reply.
bool parse(const QByteArray &text, QJsonValue &value) {
    QJsonParseError error{};
    // The brackets let a bare value through, since a JSON document here must be an array or an
    // object: 5 becomes [5]. The size check then refuses an empty text, which gives no element,
    // and "1,2", which gives two.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1)
        return false;
    value = document.array().first();
    return true;
}

void readCatalogue(const QJsonValue &value) {
    try {
        const MediaList list = MediaList::fromJson(value);
        ++g_stats.catalogues;
        check(MediaList::fromJson(list.toJson()) == list, "catalogue survives a round trip");
        for (const BookPayload &book : list.payload)
            check(BookPayload::fromJson(book.toJson()) == book, "volume survives a round trip");
    } catch (const JsonTypeError &) {
        // A clean refusal.
    }
}

void readVersion(const QJsonValue &value) {
    UpdaterEntity entity;
    try {
        entity = UpdaterModel::fromJson(value);
    } catch (const JsonTypeError &) {
        return;
    }
    ++g_stats.versions;
    check(UpdaterModel::fromJson(entity.toJson()) == entity, "version document round trip");
    check(!entity.toString().isEmpty(), "printable form");
    // Compares the Windows version with a fixed text and with the document's own Linux version, so
    // that both sides can vary with the input.
    for (const QString &installed : {QStringLiteral("2.0.0"), entity.linux_.dusarkalvora}) {
        try {
            const bool newer = UpdaterEntity::checkVersion(installed, entity.win.dusarkalvora);
            ++g_stats.compared;
            check(!(newer && installed == entity.win.dusarkalvora), "equal texts are no update");
            if (newer) {
                // Newer one way is never newer the other way.
                bool back = false;
                // A reverse comparison that throws out_of_range leaves back at false and so counts
                // as not newer.
                try {
                    back = UpdaterEntity::checkVersion(entity.win.dusarkalvora, installed);
                } catch (const std::out_of_range &) {
                }
                check(!back, "the comparison is not symmetric");
            }
        } catch (const VersionFormatError &) {
        } catch (const VersionRangeError &) {
        }
    }
}
} // namespace

FuzzJsonStats fuzzJsonStats() {
    return g_stats;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    ++g_stats.inputs;
    if (size < 1)
        return 0;
    // Bit 0 of the first byte chooses the reader: 1 goes to the version reader, 2 to the catalogue
    // reader.
    const bool version = (data[0] & 1) != 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QJsonValue value;
    if (!parse(text, value))
        return 0;
    ++g_stats.parsed;
    if (version)
        readVersion(value);
    else
        readCatalogue(value);
    return 0;
}
