// The sign-in reply records: reading, writing and the key order of their JSON text.
#include "support/test_env.h"

#include "data/models/json_fields.h"
#include "data/models/login_data.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// The text goes through QJsonDocument::object(), so anything that is not a JSON object, such as
// [1], comes out as an empty object and not as an array. Slots that need the original kind of
// value must convert it themselves.
QJsonValue parse(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestLoginData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAWholeReply() {
        // The keys "extra" and "x" belong to no field. They are here so that the compares below
        // also show that unknown keys are skipped, both in the reply and inside its payload.
        const LoginData data = LoginData::fromJson(parse(
            R"({"success":true,"display_message":"Hi","error":{"a":1},"extra":5,
                "payload":{"token":"t","username":"a@b.uz","first_name":"Ali","last_name":"Vali","x":1}})"));
        QCOMPARE(data.success, true);
        QCOMPARE(data.displayMessage, "Hi");
        QCOMPARE(data.error, QJsonValue(QJsonObject{{"a", 1}}));
        QCOMPARE(data.payload.token, "t");
        QCOMPARE(data.payload.username, "a@b.uz");
        QCOMPARE(data.payload.firstName, "Ali");
        QCOMPARE(data.payload.lastName, std::optional<QString>("Vali"));
    }

    void absentOrNullLastNameIsNone_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("null") << QByteArray(
            R"({"token":"t","username":"u","first_name":"A","last_name":null})");
        QTest::newRow("absent") << QByteArray(R"({"token":"t","username":"u","first_name":"A"})");
    }

    void absentOrNullLastNameIsNone() {
        QFETCH(QByteArray, payload);
        const LoginPayload read = LoginPayload::fromJson(parse(payload));
        QVERIFY(!read.lastName);
        // QJsonObject::value() gives Undefined for a key that is not there, and Undefined differs
        // from Null. The compare therefore holds only if the writer puts an explicit null, even
        // where the key was absent on reading.
        QCOMPARE(read.toJson().value("last_name"), QJsonValue(QJsonValue::Null));
    }

    void requiredKeysMissingOrMistypedFail_data() {
        QTest::addColumn<QByteArray>("reply");
        // This fragment is valid by itself, as last_name may be absent. Each row that appends it
        // thus has one defect, in its opening part: a wrong or missing success, or a null
        // display_message.
        const QByteArray payload = R"("payload":{"token":"t","username":"u","first_name":"A"})";
        QTest::newRow("success missing")
            << QByteArray(R"({"display_message":"m",)") + payload + "}";
        QTest::newRow("success a text")
            << QByteArray(R"({"success":"yes","display_message":"m",)") + payload + "}";
        QTest::newRow("display_message null")
            << QByteArray(R"({"success":true,"display_message":null,)") + payload + "}";
        QTest::newRow("payload an array")
            << QByteArray(R"({"success":true,"display_message":"m","payload":[]})");
        QTest::newRow("username missing") << QByteArray(
            R"({"success":true,"display_message":"m","payload":{"token":"t","first_name":"A"}})");
        QTest::newRow("first_name a number") << QByteArray(
            R"({"success":true,"display_message":"m","payload":{"token":"t","username":"u","first_name":3}})");
        QTest::newRow("not an object") << QByteArray("[1]");
    }

    void requiredKeysMissingOrMistypedFail() {
        QFETCH(QByteArray, reply);
        const QJsonDocument document = QJsonDocument::fromJson(reply);
        // The array has to reach the reader as an array. Passed through parse() it would become an
        // empty object, and the row "not an object" would test missing keys instead.
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, LoginData::fromJson(value));
    }

    // QJsonObject sorts its keys, which would put display_message first and success last. The
    // exact bytes compared here therefore hold only while toJsonText() sets the order itself.
    void jsonTextKeepsTheReplyOrder() {
        LoginData data;
        data.success = true;
        data.displayMessage = "ok";
        data.error = QJsonValue::Null;
        data.payload = {"", "u", "Ali", std::nullopt};
        QCOMPARE(
            data.toJsonText(),
            QByteArray(
                R"({"success":true,"display_message":"ok","error":null,)"
                R"("payload":{"token":"","username":"u","first_name":"Ali","last_name":null}})"));
    }

    void roundTrip() {
        // The error is a plain text here and an object in readsAWholeReply, so the field has to
        // carry any of these JSON kinds unchanged.
        LoginData data{true, "m", QJsonValue("e"), {"tok", "u", "Ali", QString("V")}};
        QCOMPARE(LoginData::fromJson(data.toJson()), data);
        QCOMPARE(LoginData::fromJson(parse(data.toJsonText())), data);
    }
};

DUSAR_TEST_MAIN(TestLoginData, QCoreApplication)
#include "test_login_data.moc"
