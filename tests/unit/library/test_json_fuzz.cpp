// Drives the JSON readers' fuzz entry with a seed corpus and a deterministic mutation loop:
// malformed catalogue and version documents must be refused cleanly, never crash the readers or
// break their invariants (the sanitizer build checks memory and undefined behaviour).
#include "support/test_env.h"

#include "../../fuzz/fuzz_json_readers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <random>

namespace {
// The first byte tells the fuzz entry which reader to use: 0 for catalogue documents, 1 for
// version documents. The joined input stays in a local variable because the entry gets only a
// pointer into it.
void run(char selector, const QByteArray &text) {
    const QByteArray input = QByteArray(1, selector) + text;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           size_t(input.size()));
}

// Apart from the complete first document, these bend the expected shape: wrong types, missing
// fields, a fractional id, the largest signed 64-bit id, one far beyond it, and roots that are not
// objects.
const QList<QByteArray> &catalogueSeeds() {
    static const QList<QByteArray> seeds{
        R"({"success":true,"display_message":"OK","error":null,"payload":[{"id":236,"title":"Саҳиҳул Сарвона","description":"Бир. Икки.","image":"http://127.0.0.1/c.png","thumb":"","lang":"uz","mtype":"book","friendly_url":"v","contents":""}]})",
        R"({"success":true,"display_message":"OK","error":{"a":1},"payload":[]})",
        R"({"success":false,"display_message":"","payload":[{},{"id":null,"title":null}]})",
        R"({"success":true,"display_message":null,"payload":[]})",
        R"({"success":"yes","display_message":"OK","payload":[]})",
        R"({"success":true,"display_message":"OK","payload":[{"id":1.5}]})",
        R"({"success":true,"display_message":"OK","payload":[{"id":9223372036854775807}]})",
        R"({"success":true,"display_message":"OK","payload":[{"id":1e300}]})",
        R"({"success":true,"display_message":"OK","payload":[[]]})",
        R"([])",
        R"(null)",
        R"("text")",
        R"(12)",
    };
    return seeds;
}

// The versions vary in the number of parts, in sign and in size, one having more digits than a
// 64-bit integer can hold. Others put a number, null or text where something else is expected.
const QList<QByteArray> &versionSeeds() {
    static const QList<QByteArray> seeds{
        R"({"linux":{"kavrenta":"1.4.0","musovrant":"1.2.0","dusarkalvora":"2.0.0"},"mac":{"dusarkalvora":"2.0.0"},"win":{"kavrenta":"1.4.0","musovrant":"1.2.0","dusarkalvora":"2.0.1"}})",
        R"({"win":{"dusarkalvora":"10.0.0"}})",
        R"({"win":{"dusarkalvora":"2.0"}})",
        R"({"win":{"dusarkalvora":"2.0.0.1"},"linux":{"dusarkalvora":"2.0.0.1.7"}})",
        R"({"win":{"dusarkalvora":"99999999999999999999999.1"}})",
        R"({"win":{"dusarkalvora":"-1.0.0"}})",
        R"({"win":{"dusarkalvora":""}})",
        R"({"win":null,"mac":"x"})",
        R"({"win":{"dusarkalvora":2}})",
        R"({})",
        R"([{"win":{}}])",
    };
    return seeds;
}

// The text is taken by value, so the shared seed lists stay unchanged. The generator is taken by
// reference, so each call continues one sequence instead of repeating it.
QByteArray mutate(QByteArray text, std::mt19937 &random) {
    static const QByteArray tokens[] = {"{",
                                        "}",
                                        "[",
                                        "]",
                                        ",",
                                        ":",
                                        "\"",
                                        "null",
                                        "true",
                                        "0",
                                        "-1",
                                        "1e999",
                                        ".",
                                        "\\u0000",
                                        "\"win\"",
                                        "\"payload\"",
                                        "\"dusarkalvora\"",
                                        "\"id\"",
                                        "1.",
                                        "..",
                                        "\xd0\xb0"};
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i) {
        // The + 1 makes the end of the text a possible position: for 10 bytes, at runs from 0 to
        // 10, so a token can also be appended.
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(random() % size_t(text.size() + 1));
        switch (random() % 4) {
        case 0: // delete a run
            // Removes 0 to 7 bytes. QByteArray stops at the end of the text, so a run that reaches
            // past it is simply shorter.
            text.remove(at, qsizetype(random() % 8));
            break;
        case 1: // insert a token
            text.insert(at, tokens[random() % std::size(tokens)]);
            break;
        case 2: // flip a byte
            // at may be equal to the size, where there is no byte to change. Single bytes are
            // replaced, not characters, so the Cyrillic titles can turn into invalid UTF-8.
            if (at < text.size())
                text[at] = char(random() % 256);
            break;
        default: // cut
            // A cut at 0 leaves an empty text, which later steps and the reader must accept as
            // input too.
            text.truncate(at);
            break;
        }
    }
    return text;
}
} // namespace

class TestJsonFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seedsReadOrAreRefusedCleanly() {
        // The counters keep running across tests, so each test compares two snapshots and does not
        // depend on what ran before it.
        const FuzzJsonStats before = fuzzJsonStats();
        for (const QByteArray &seed : catalogueSeeds())
            run(0, seed);
        for (const QByteArray &seed : versionSeeds())
            run(1, seed);
        const FuzzJsonStats after = fuzzJsonStats();
        // The seeds reach the readers and the comparison, not just the JSON parser.
        QVERIFY(after.catalogues - before.catalogues >= 3);
        QVERIFY(after.versions - before.versions >= 7);
        QVERIFY(after.compared - before.compared >= 4);
    }

    void mutatedInputs() {
        // The fixed seed makes each run produce the same inputs, so a failure can be repeated.
        // Taking remainders of the raw numbers helps here, since standard distributions may differ
        // between libraries.
        std::mt19937 random(20261215);
        const FuzzJsonStats before = fuzzJsonStats();
        constexpr int kRounds = 20000;
        for (int i = 0; i < kRounds; ++i) {
            // Even rounds take catalogue seeds and odd rounds version seeds, 10000 of each. The
            // selector passed to run() must match the list the seed came from.
            const bool version = i % 2 == 1;
            const QList<QByteArray> &seeds = version ? versionSeeds() : catalogueSeeds();
            run(version ? 1 : 0, mutate(seeds[qsizetype(random() % size_t(seeds.size()))], random));
        }
        const FuzzJsonStats after = fuzzJsonStats();
        QCOMPARE(after.inputs - before.inputs, kRounds);
        // More than 2000 of the 20000 inputs must still be valid JSON. If the mutations destroyed
        // more than that, the loop would mostly test the parser and hardly reach the readers.
        QVERIFY(after.parsed - before.parsed > kRounds / 10);
        QVERIFY(after.catalogues - before.catalogues > 100);
        QVERIFY(after.versions - before.versions > 100);
        // Writes the seeds for the libFuzzer build when asked.
        const QString dir = qEnvironmentVariable("DUSAR_FUZZ_SEED_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // The number runs on through both lists, so no file overwrites another: the 13
            // catalogue seeds become json-0 to json-12 and the 11 version seeds json-13 to
            // json-23.
            int n = 0;
            for (const QByteArray &seed : catalogueSeeds()) {
                // Each file starts with the same selector byte that run() puts in front, so the
                // fuzz entry can take its contents unchanged.
                QFile file(dir + QStringLiteral("/json-%1").arg(n++));
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(1, '\0') + seed);
            }
            for (const QByteArray &seed : versionSeeds()) {
                QFile file(dir + QStringLiteral("/json-%1").arg(n++));
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(1, '\1') + seed);
            }
        }
    }
};

DUSAR_TEST_MAIN(TestJsonFuzz, QCoreApplication)
#include "test_json_fuzz.moc"
