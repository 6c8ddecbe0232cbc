// The catalogue's JSON records and the two-sided result value.
#include "support/test_env.h"

#include "data/models/book_payload.h"
#include "data/models/either.h"
#include "data/models/json_fields.h"
#include "data/models/media_data.h"
#include "data/models/media_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Wraps the text in an array because a JSON document read by Qt has an array or object at its top,
// while the tests also need bare values such as null. The text must be valid JSON, or there is no
// first element to take.
QJsonValue parse(const QByteArray &text) {
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}

// A record type only Left and Right may build; this one pretends to be a third side.
class Middle : public Either<int, QString> {
public:
    // Passes its own type to the base constructor, which is expected to refuse it. The variant is
    // filled only because the constructor asks for one.
    Middle() : Either<int, QString>(typeid(Middle), std::variant<int, QString>(0)) {}
};
} // namespace

// Checks how strictly the records read JSON, that writing and reading again gives an equal record,
// and that an Either refuses access to the side it does not hold.
class TestCatalogueRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In rows that fail, the values after the flag are fillers: the test returns before it looks
    // at them.
    void bookPayloadReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("friendlyUrl");
        QTest::newRow("all keys")
            << QByteArray(R"({"id":365,"title":"Толмир","description":"d","image":"i","thumb":"t",)"
                          R"("lang":"uz","mtype":"book","friendly_url":"tolmir","contents":"c"})")
            << false << qint64(365) << QStringLiteral("Толмир") << QStringLiteral("tolmir");
        QTest::newRow("no id") << QByteArray(R"({"title":"x"})") << false << qint64(0)
                               << QStringLiteral("x") << QString();
        // A null text is read like a missing one and gives an empty string, while a text of
        // another type is an error, as in the row with title 7.
        QTest::newRow("null title") << QByteArray(R"({"id":1,"title":null})") << false << qint64(1)
                                    << QString() << QString();
        QTest::newRow("empty object")
            << QByteArray("{}") << false << qint64(0) << QString() << QString();
        // The key is spelled friendly_url in JSON. The spelling friendlyUrl counts as unknown, so
        // it is skipped and the field stays empty.
        QTest::newRow("other keys ignored")
            << QByteArray(R"({"id":2,"friendlyUrl":"no","extra":[1,2]})") << false << qint64(2)
            << QString() << QString();
        // A double cannot hold 9007199254740993 and would round it to 9007199254740992, so the id
        // must be read as an integer all the way.
        QTest::newRow("id beyond 2^53") << QByteArray(R"({"id":9007199254740993})") << false
                                        << qint64(9007199254740993LL) << QString() << QString();
        QTest::newRow("negative id")
            << QByteArray(R"({"id":-7})") << false << qint64(-7) << QString() << QString();
        QTest::newRow("id as text")
            << QByteArray(R"({"id":"236"})") << true << qint64(0) << QString() << QString();
        // A number with a fraction is refused and not cut down to 3.
        QTest::newRow("fractional id")
            << QByteArray(R"({"id":3.5})") << true << qint64(0) << QString() << QString();
        QTest::newRow("id as boolean")
            << QByteArray(R"({"id":true})") << true << qint64(0) << QString() << QString();
        QTest::newRow("title as number")
            << QByteArray(R"({"title":7})") << true << qint64(0) << QString() << QString();
        QTest::newRow("friendly_url as object")
            << QByteArray(R"({"friendly_url":{}})") << true << qint64(0) << QString() << QString();
        // After the wrapping in parse() the value under test is the inner array [1], not the
        // number 1.
        QTest::newRow("not an object")
            << QByteArray(R"([1])") << true << qint64(0) << QString() << QString();
        QTest::newRow("null") << QByteArray("null") << true << qint64(0) << QString() << QString();
    }
    void bookPayloadReading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, friendlyUrl);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, BookPayload::fromJson(parse(json)));
            return;
        }
        const BookPayload book = BookPayload::fromJson(parse(json));
        QCOMPARE(book.id, id);
        QCOMPARE(book.title, title);
        QCOMPARE(book.friendlyUrl, friendlyUrl);
        // Writing and reading again must give an equal record even where keys were missing, since
        // those fields are then written with their default values.
        QCOMPARE(BookPayload::fromJson(book.toJson()), book);
    }

    void bookPayloadWritesKeysInFieldOrder() {
        BookPayload book;
        book.id = 236;
        book.title = QStringLiteral("Сарвона \"1\"");
        book.friendlyUrl = QStringLiteral("sarvona");
        // The order matters here. A QJsonObject sorts its keys by name and would put "contents"
        // first, so the text has to be written by other means to begin with "id". The quotes
        // inside the title must come out escaped.
        const QByteArray expected =
            "{\"id\":236,\"title\":\"Сарвона \\\"1\\\"\",\"description\":\"\",\"image\":\"\","
            "\"thumb\":\"\",\"lang\":\"\",\"mtype\":\"\",\"friendly_url\":\"sarvona\","
            "\"contents\":\"\"}";
        QCOMPARE(book.toJsonText(), expected);
        QCOMPARE(book.toJson().value("friendly_url").toString(), QStringLiteral("sarvona"));
        QVERIFY(!book.toJson().contains("friendlyUrl"));
        // Reading the text back shows that the hand-ordered output is still valid JSON and that
        // the escaped title is restored.
        QCOMPARE(BookPayload::fromJson(parse(book.toJsonText())), book);
    }

    void mediaListReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("books");
        // Holds the two required keys without the surrounding braces, so that a row can add more
        // keys before it closes the object.
        const QByteArray good = R"("success":true,"display_message":"OK")";
        QTest::newRow("full") << QByteArray("{" + good +
                                            R"(,"error":null,"payload":[{"id":1},{"id":2}]})")
                              << false << 2;
        QTest::newRow("empty payload")
            << QByteArray("{" + good + R"(,"payload":[]})") << false << 0;
        // The error value is accepted whatever its type, here an object, and does not make the
        // reading fail.
        QTest::newRow("error of any kind")
            << QByteArray("{" + good + R"(,"error":{"x":[1]},"payload":[]})") << false << 0;
        // Unlike the fields of a book, success has no default: a missing key is an error.
        QTest::newRow("no success")
            << QByteArray(R"({"display_message":"OK","payload":[]})") << true << 0;
        QTest::newRow("success as text")
            << QByteArray(R"({"success":"true","display_message":"OK","payload":[]})") << true << 0;
        QTest::newRow("null display message")
            << QByteArray(R"({"success":true,"display_message":null,"payload":[]})") << true << 0;
        QTest::newRow("no payload") << QByteArray("{" + good + "}") << true << 0;
        QTest::newRow("payload as object")
            << QByteArray("{" + good + R"(,"payload":{}})") << true << 0;
        QTest::newRow("element not an object")
            << QByteArray("{" + good + R"(,"payload":[1]})") << true << 0;
        // The first element is good and the second is not. One mistyped element fails the whole
        // list, so no shortened list is returned.
        QTest::newRow("element mistyped")
            << QByteArray("{" + good + R"(,"payload":[{"id":1},{"title":5}]})") << true << 0;
    }
    void mediaListReading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(int, books);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, MediaList::fromJson(parse(json)));
            return;
        }
        const MediaList list = MediaList::fromJson(parse(json));
        QCOMPARE(list.payload.size(), books);
        // The ids in the rows count up from 1, so this also checks that the books keep their
        // order.
        for (int i = 0; i < books; ++i)
            QCOMPARE(list.payload[i].id, i + 1);
        // The record has two ways out, as text and as a JSON value, and both must lead back to an
        // equal list.
        QCOMPARE(MediaList::fromJson(parse(list.toJsonText())), list);
        QCOMPARE(MediaList::fromJson(list.toJson()), list);
    }

    void mediaListWritesKeysInOrder() {
        MediaList list;
        list.success = true;
        list.displayMessage = QStringLiteral("OK");
        BookPayload book;
        book.id = 5;
        list.payload = {book};
        const QByteArray text = list.toJsonText();
        // Only the beginning is compared, up to the id of the first book, because the other book
        // keys have their own test. The error was not set and is still written, as null.
        QVERIFY2(text.startsWith(
                     R"({"success":true,"display_message":"OK","error":null,"payload":[{"id":5,)"),
                 text.constData());
    }

    void mediaDataReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("source");
        // The flag picks the address: true gives tasix_url, here "t", and false gives aws_url,
        // here "a". Both addresses are present in these rows, so a wrong choice shows.
        QTest::newRow("tas-ix") << QByteArray(R"({"tas_ix":true,"tasix_url":"t","aws_url":"a"})")
                                << false << QStringLiteral("t");
        QTest::newRow("aws") << QByteArray(
                                    R"({"tas_ix":false,"tasix_url":"t","aws_url":"a","x":1})")
                             << false << QStringLiteral("a");
        QTest::newRow("no tas_ix")
            << QByteArray(R"({"tasix_url":"t","aws_url":"a"})") << true << QString();
        // A null address is an error here, while a null title in a book is read as empty text.
        QTest::newRow("null address")
            << QByteArray(R"({"tas_ix":true,"tasix_url":null,"aws_url":"a"})") << true << QString();
        // The number 1 is not taken for true; the flag has to be a JSON boolean.
        QTest::newRow("tas_ix as number")
            << QByteArray(R"({"tas_ix":1,"tasix_url":"t","aws_url":"a"})") << true << QString();
    }
    void mediaDataReading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QString, source);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, MediaData::fromJson(parse(json)));
            return;
        }
        const MediaData data = MediaData::fromJson(parse(json));
        QCOMPARE(data.sourceUrl(), source);
        QCOMPARE(MediaData::fromJson(data.toJson()), data);
    }

    void eitherSides() {
        // The Left becomes a plain Either value here, so the side it stands for has to survive
        // that conversion.
        const Either<int, QString> left = Left<int, QString>(7);
        QVERIFY(left.isLeft());
        QVERIFY(!left.isRight());
        QCOMPARE(left.left(), 7);
        // Both functions given to fold return a QString, so the result has one type whichever side
        // is held. Here the 7 goes through the first one and becomes "7".
        QCOMPARE(
            left.fold([](int v) { return QString::number(v); }, [](const QString &s) { return s; }),
            QStringLiteral("7"));

        const Either<int, QString> right = Right<int, QString>(QStringLiteral("r"));
        QVERIFY(right.isRight());
        QCOMPARE(right.right(), QStringLiteral("r"));
        // The first function returns a fixed word, so calling the wrong one would show up as
        // "left".
        QCOMPARE(right.fold([](int) { return QStringLiteral("left"); },
                            [](const QString &s) { return s; }),
                 QStringLiteral("r"));
    }

    void eitherMisuseTexts() {
        const Either<int, QString> left = Left<int, QString>(1);
        // The try block is written out because the text of the error is compared too. If nothing
        // is thrown, QFAIL ends the test.
        try {
            (void)left.right();
            QFAIL("reading the right side of a Left succeeded");
        } catch (const EitherError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Illegal use. You should check isRight() before calling"));
        }
        // The opposite mistake, reading the left side of a Right. Only the type of the error is
        // checked, not its text.
        QVERIFY_THROWS_EXCEPTION(EitherError,
                                 (void)Either<int, QString>(Right<int, QString>({})).left());
        try {
            // The exception comes out of the constructor, so the object never exists and control
            // goes straight to the handler.
            Middle middle;
            QFAIL("a third kind of Either was built");
        } catch (const EitherError &error) {
            // The text is compared letter by letter, so a change to its wording in the class must
            // be repeated here.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The ether should be heir Left or Right."));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
DUSAR_TEST_MAIN(TestCatalogueRecords, QCoreApplication)
#include "test_catalogue_records.moc"
