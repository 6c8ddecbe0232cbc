/*
 * Parses each input as JSON, hands an object to LoginData::fromJson, and checks the record first
 * against the raw reply and then against its own two written forms. A JsonTypeError counts as a
 * refusal and ends the input normally, while a broken check prints its name and aborts, which
 * libFuzzer reports as a crash. The counters add up over the whole process.
 */
#include "fuzz_login_reply.h"

#include "data/models/json_fields.h"
#include "data/models/login_data.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace {
FuzzLoginStats g_stats;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "login reply invariant broken: %s\n", what);
    std::abort();
}
} // namespace

FuzzLoginStats fuzzLoginStats() {
    return g_stats;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    ++g_stats.inputs;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    ++g_stats.objects;
    const QJsonObject reply = document.object();
    LoginData read;
    try {
        read = LoginData::fromJson(reply);
    } catch (const JsonTypeError &) {
        ++g_stats.refused;
        return 0;
    }
    ++g_stats.read;
    const QJsonObject payload = reply.value("payload").toObject();
    if (read.payload.token != payload.value("token").toString() ||
        read.payload.username != payload.value("username").toString() ||
        read.payload.firstName != payload.value("first_name").toString() ||
        read.displayMessage != reply.value("display_message").toString() ||
        read.success != reply.value("success").toBool())
        fail("a field differs from the reply");
    // Presence is checked apart from the text because lastName is optional: an empty string must
    // give a present, empty value, while a missing key must give none.
    if (read.payload.lastName.has_value() != payload.value("last_name").isString())
        fail("last_name presence");
    if (LoginData::fromJson(read.toJson()) != read)
        fail("toJson does not read back");
    const QJsonDocument text = QJsonDocument::fromJson(read.toJsonText());
    if (!text.isObject() || LoginData::fromJson(text.object()) != read)
        fail("toJsonText does not read back");
    return 0;
}
