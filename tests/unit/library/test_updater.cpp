// The update check: the version records, checkVersion, the source over the site's version
// document, and UpdaterBloc.
#include "../network/scripted_server.h"
#include "library_test_support.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "data/models/json_fields.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "updater/updater_bloc.h"
#include "updater/updater_datasource.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

using namespace library_test;

namespace {
// Stands in for the network in the bloc cases. An empty optional plays the failed request and
// gives a Left; otherwise the stored entity comes back as a Right. Nothing is awaited in either
// branch, so the answer never depends on timing.
class FixedSource : public UpdaterDatasource {
public:
    explicit FixedSource(std::optional<UpdaterEntity> entity) : _entity(std::move(entity)) {}
    QCoro::Task<Either<ServerFailure, UpdaterEntity>> getVersion() override {
        if (!_entity)
            co_return Left<ServerFailure, UpdaterEntity>(ServerFailure());
        co_return Right<ServerFailure, UpdaterEntity>(*_entity);
    }

private:
    std::optional<UpdaterEntity> _entity;
};

// Only the Windows version of dusarkalvora is under test. The 99.0.0 in the other platforms and in
// win.kavrenta is bait: a check that read one of those fields would report an update even where
// the Windows version equals the installed one.
UpdaterEntity withWindows(const QString &version) {
    UpdaterEntity entity;
    entity.win.dusarkalvora = version;
    entity.linux_.dusarkalvora = QStringLiteral("99.0.0");
    entity.mac.dusarkalvora = QStringLiteral("99.0.0");
    entity.win.kavrenta = QStringLiteral("99.0.0");
    return entity;
}

// The text is wrapped in brackets so that a bare JSON value can be parsed as well: "2.0.1" in
// quotes becomes a one-element array whose first element is the text, and [1,2] becomes [[1,2]],
// giving the inner array back.
QJsonValue parse(const QByteArray &text) {
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}

QString statusName(UpdaterStatus status) {
    switch (status) {
    case UpdaterStatus::initial:
        return QStringLiteral("initial");
    case UpdaterStatus::inProgress:
        return QStringLiteral("inProgress");
    case UpdaterStatus::success:
        return QStringLiteral("success");
    case UpdaterStatus::failure:
        return QStringLiteral("failure");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can point out a status added later.
    return {};
}
} // namespace

class TestUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkVersion_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("result"); // "true", "false", "format", "range"
        QTest::newRow("newer patch") << "2.0.0"
                                     << "2.0.1"
                                     << "true";
        QTest::newRow("equal texts") << "2.0.0"
                                     << "2.0.0"
                                     << "false";
        QTest::newRow("older") << "2.0.0"
                               << "1.9.9"
                               << "false";
        // As texts "10.0.0" sorts before "2.0.0", because '1' comes before '2'. The parts have to
        // be compared as numbers, where 10 > 2.
        QTest::newRow("numbers, not texts") << "2.0.0"
                                            << "10.0.0"
                                            << "true";
        // The parts 2 and 0 are equal, then the installed third part has no counterpart. A missing
        // part does not count as 0; the comparison ends in a range error.
        QTest::newRow("fewer published parts") << "2.0.0"
                                               << "2.0"
                                               << "range";
        // The installed version sets how many parts are looked at: 2, 0 and 0 are equal, and the
        // fourth published part, 1, does not make an update.
        QTest::newRow("more published parts, equal so far") << "2.0.0"
                                                            << "2.0.0.1"
                                                            << "false";
        // The second part alone would say older, 0 against 9, but 3 > 2 in the first part has
        // already settled it.
        QTest::newRow("first difference decides") << "2.9.0"
                                                  << "3.0.0"
                                                  << "true";
        QTest::newRow("empty published") << "2.0.0"
                                         << ""
                                         << "format";
        QTest::newRow("empty installed") << ""
                                         << "2.0.0"
                                         << "format";
        // The first two parts are equal, so the comparison does get to the x and cannot pass over
        // it.
        QTest::newRow("letters") << "2.0.0"
                                 << "2.0.x"
                                 << "format";
        // A lenient number parser would take +1 as 1 and report an update. Only digits may pass,
        // here and in the next row with its blank.
        QTest::newRow("sign") << "2.0.0"
                              << "2.0.+1"
                              << "format";
        QTest::newRow("blank") << "2.0.0"
                               << "2.0. 1"
                               << "format";
        // Splitting at the dots still gives three parts, the middle one empty, so the expected
        // error is about the format and not about the count.
        QTest::newRow("empty part") << "2.0.0"
                                    << "2..1"
                                    << "format";
        // Equal texts are settled before either is taken apart: x against x is no update, although
        // x is no version.
        QTest::newRow("equal malformed texts") << "x"
                                               << "x"
                                               << "false";
        // 010 has to be read in base ten: 10 > 9 is an update, whereas an octal reading would give
        // 8 and none.
        QTest::newRow("leading zeros") << "2.0.9"
                                       << "2.0.010"
                                       << "true";
    }

    // Folds the two return values and the two exceptions into one text, so a single column can
    // state each outcome. An exception of another type is not caught here.
    void checkVersion() {
        QFETCH(QString, installed);
        QFETCH(QString, published);
        QFETCH(QString, result);
        QString got;
        try {
            got = UpdaterEntity::checkVersion(installed, published) ? "true" : "false";
        } catch (const VersionFormatError &) {
            got = "format";
        } catch (const VersionRangeError &) {
            got = "range";
        }
        QCOMPARE(got, result);
    }

    void installedVersionIsCutAtThePlus() {
        // The application version belongs to the whole process and stays set after this test,
        // which is why the later cases that depend on it set their own.
        QCoreApplication::setApplicationVersion("2.0.0+win.42");
        QCOMPARE(UpdaterEntity::installedVersion(), QStringLiteral("2.0.0"));
        QCoreApplication::setApplicationVersion("2.1.0");
        QCOMPARE(UpdaterEntity::installedVersion(), QStringLiteral("2.1.0"));
        // hasUpdate compares with the version set just above, 2.1.0: a published 2.1.1 is newer,
        // and 2.1.0 itself is not.
        QVERIFY(dusar::waitFor(withWindows("2.1.1").hasUpdate()));
        QVERIFY(!dusar::waitFor(withWindows("2.1.0").hasUpdate()));
    }

    void recordsReadWriteAndPrint() {
        // Three shapes of a platform in one document: linux complete, mac null, and win with two
        // names left out and an unknown one added.
        const QJsonValue document =
            parse(R"({"linux":{"kavrenta":"1","musovrant":"2","dusarkalvora":"3"},)"
                  R"("mac":null,"win":{"dusarkalvora":"2.0.1","extra":5}})");
        const UpdaterEntity entity = UpdaterModel::fromJson(document);
        QCOMPARE(entity.linux_, (UpdaterVersion{"1", "2", "3"}));
        QCOMPARE(entity.mac, UpdaterVersion());
        // Names left out become empty texts. The number under "extra" does no harm because unknown
        // names are not looked at, while a number under a known name throws, as
        // malformedDocumentsFail shows.
        QCOMPARE(entity.win, (UpdaterVersion{"", "", "2.0.1"}));
        QCOMPARE(entity.win.toString(),
                 QStringLiteral("UpdaterVersion{kavrenta: , musovrant: , dusarkalvora: 2.0.1}"));
        QCOMPARE(entity.toString(),
                 QStringLiteral("UpdaterEntity{linux: UpdaterVersion{kavrenta: 1, musovrant: 2, "
                                "dusarkalvora: 3}, mac: UpdaterVersion{kavrenta: , musovrant: , "
                                "dusarkalvora: }, win: UpdaterVersion{kavrenta: , musovrant: , "
                                "dusarkalvora: 2.0.1}}"));
        // The null mac was read as a record of empty texts, and it must come back equal after
        // being written and read again.
        QCOMPARE(UpdaterModel::fromJson(entity.toJson()), entity);
        // A document without "win" gives empty texts, which the check refuses.
        const UpdaterEntity noWin = UpdaterModel::fromJson(parse(R"({"linux":{}})"));
        QCOMPARE(noWin.win, UpdaterVersion());
    }

    void malformedDocumentsFail_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("text") << QByteArray("\"2.0.1\"");
        QTest::newRow("platform not an object") << QByteArray(R"({"win":"2.0.1"})");
        // The number is not converted to a text. Null or absent values are accepted, but a value
        // of the wrong type has to throw.
        QTest::newRow("version not a text") << QByteArray(R"({"win":{"dusarkalvora":201}})");
        QTest::newRow("version an object") << QByteArray(R"({"win":{"dusarkalvora":{}}})");
    }

    void malformedDocumentsFail() {
        QFETCH(QByteArray, document);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, UpdaterModel::fromJson(parse(document)));
    }

    void bloc_data() {
        QTest::addColumn<QString>("published"); // "-" for a failed request
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("hasUpdate");
        QTest::newRow("newer") << "2.0.1" << QStringList{"inProgress", "success"} << true;
        QTest::newRow("same") << "2.0.0" << QStringList{"inProgress", "success"} << false;
        QTest::newRow("failed request") << "-" << QStringList{"inProgress", "failure"} << false;
        // Comparing 2.0 with the installed 2.0.0 throws the range error from checkVersion. The
        // request itself succeeded, so neither success nor failure follows.
        QTest::newRow("cannot compare: stays in progress")
            << "2.0" << QStringList{"inProgress"} << false;
        QTest::newRow("empty Windows version") << "" << QStringList{"inProgress"} << false;
    }

    void bloc() {
        QFETCH(QString, published);
        QFETCH(QStringList, statuses);
        QFETCH(bool, hasUpdate);
        // Each row compares against 2.0.0, whatever an earlier test left as the application
        // version.
        QCoreApplication::setApplicationVersion("2.0.0");
        // "-" becomes the empty optional and so a failed request. The empty text could not serve
        // for that, since it is a row of its own.
        auto source = std::make_shared<FixedSource>(
            published == "-" ? std::nullopt : std::optional<UpdaterEntity>(withWindows(published)));
        UpdaterBloc bloc(source);
        QStringList seen;
        // The handler reads the state from the bloc at each signal. It has to be connected before
        // the event is added, or inProgress could be missed.
        connect(&bloc, &BlocBase::stateChanged, &bloc,
                [&] { seen << statusName(bloc.state().status); });
        bloc.add(UpdaterEvent::started{});
        // This returns as soon as the lists match. In the rows that end at inProgress a late
        // success would slip past it, so the list is compared again after a pause.
        QTRY_COMPARE(seen, statuses);
        // And nothing after them.
        QTest::qWait(50);
        QCOMPARE(seen, statuses);
        QCOMPARE(bloc.state().hasUpdate, hasUpdate);
        // The published version is looked for in the state only after success; the other rows end
        // without a result to compare.
        if (statuses.last() == "success")
            QCOMPARE(bloc.state().updater.win.dusarkalvora, published);
    }

    void sourceReadsTheSitesDocument() {
        QCoreApplication::setApplicationVersion("2.0.0");
        // The stub is told which version to publish, so the 2.3.4 below can only have come through
        // the request and the parsing.
        StubProcess stub({"--published-version", "2.3.4"});
        QVERIFY(stub.started());
        pointAt(stub.siteUrl());
        UpdaterDatasourceImpl source(std::make_shared<MainRepository>(Singleton::instance()));
        const auto version = dusar::waitFor(source.getVersion());
        QVERIFY(version.isRight());
        QCOMPARE(version.right().win.dusarkalvora, QStringLiteral("2.3.4"));
        // 2.3.4 against the 2.0.0 set at the top: the record that was read also works in the
        // comparison.
        QVERIFY(dusar::waitFor(version.right().hasUpdate()));
        QCOMPARE(stub.stop(), 0);
    }

    void sourceTurnsEveryProblemIntoAFailure_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("404") << ScriptedServer::reply(404, "{}",
                                                      {{"Content-Type", "application/json"}});
        // A 2xx status is not enough: 201 is refused although its body is a JSON object.
        QTest::newRow("201") << ScriptedServer::reply(201, "{}",
                                                      {{"Content-Type", "application/json"}});
        QTest::newRow("not JSON") << ScriptedServer::reply(200, "<html/>",
                                                           {{"Content-Type", "application/json"}});
        // Valid JSON of the wrong shape, as in the next row. The type error thrown by
        // UpdaterModel::fromJson must end as a Left and not leave getVersion.
        QTest::newRow("an array") << ScriptedServer::reply(200, "[]",
                                                           {{"Content-Type", "application/json"}});
        QTest::newRow("win a text")
            << ScriptedServer::reply(200, R"({"win":"2"})", {{"Content-Type", "application/json"}});
        QTest::newRow("plain text") << ScriptedServer::reply(200, "2.0.1");
    }

    void sourceTurnsEveryProblemIntoAFailure() {
        QFETCH(QByteArray, reply);
        ScriptedServer server;
        server.setScript({{{0, reply}}, true});
        pointAt(server.url());
        UpdaterDatasourceImpl source(std::make_shared<MainRepository>(Singleton::instance()));
        QVERIFY(dusar::waitFor(source.getVersion()).isLeft());
        // The same source is asked again without a network: a connection that fails has to give a
        // Left just as a bad reply does.
        goOffline();
        QVERIFY(dusar::waitFor(source.getVersion()).isLeft());
    }
};

DUSAR_TEST_MAIN(TestUpdater, QCoreApplication)
#include "test_updater.moc"
