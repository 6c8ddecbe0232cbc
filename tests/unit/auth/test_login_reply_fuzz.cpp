// Drives the sign-in reply reader's fuzz entry with seed replies and a deterministic mutation
// loop of a bounded number of inputs: damaged and hostile replies must never crash the reader or
// break its invariants (the sanitizer build checks memory and undefined behaviour).
#include "support/test_env.h"

#include "../../fuzz/fuzz_login_reply.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <random>

namespace {
void run(const QByteArray &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           size_t(input.size()));
}

const QList<QByteArray> kSeeds{
    R"({"success":true,"display_message":"ok","error":null,"payload":{"token":"t","username":"u","first_name":"Ali","last_name":"V"}})",
    R"({"success":false,"display_message":"","error":{"e":[1,2]},"payload":{"token":"","username":"+998","first_name":"","last_name":null}})",
    R"({"success":true,"display_message":"Привет","payload":{"token":"т","username":"у","first_name":"Али"}})",
    R"({"success":true,"display_message":"x","payload":{"token":1,"username":"u","first_name":"A"}})",
    R"({"display_message":"x","payload":{}})",
};
} // namespace

class TestLoginReplyFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seedsReachBothOutcomes() {
        for (const QByteArray &seed : kSeeds)
            run(seed);
        const FuzzLoginStats stats = fuzzLoginStats();
        QCOMPARE(stats.objects, kSeeds.size());
        QCOMPARE(stats.read, 3);
        QCOMPARE(stats.refused, 2);
        // The seeds become a corpus for the libFuzzer build when asked.
        const QString dir = qEnvironmentVariable("DUSAR_FUZZ_SEED_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            for (int i = 0; i < kSeeds.size(); ++i) {
                QFile file(QDir(dir).filePath(QStringLiteral("login_%1.json").arg(i)));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(kSeeds[i]);
            }
        }
    }

    void mutationsNeverBreakTheReader() {
        std::mt19937 random(20261215);
        const FuzzLoginStats before = fuzzLoginStats();
        const QByteArray alphabet = "{}[]\":,0123456789.-eEtrufalsn \\u00\xd0\x9f";
        for (int round = 0; round < 20000; ++round) {
            QByteArray input = kSeeds[random() % kSeeds.size()];
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits && !input.isEmpty(); ++e) {
                const qsizetype at = qsizetype(random() % input.size());
                switch (random() % 4) {
                case 0:
                    input[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    input.insert(at, alphabet[random() % alphabet.size()]);
                    break;
                case 2:
                    input.remove(at, 1 + qsizetype(random() % 6));
                    break;
                case 3:
                    input.truncate(at);
                    break;
                }
            }
            run(input);
        }
        const FuzzLoginStats after = fuzzLoginStats();
        QCOMPARE(after.inputs - before.inputs, 20000);
        // The loop goes deep enough to read replies, not only to refuse broken text.
        QVERIFY(after.read - before.read > 100);
        QVERIFY(after.refused - before.refused > 100);
    }
};

DUSAR_TEST_MAIN(TestLoginReplyFuzz, QCoreApplication)
#include "test_login_reply_fuzz.moc"
