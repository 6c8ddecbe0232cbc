// The five account machines against a scripted loopback server: the states they pass through,
// the request each event makes, and the failure texts they carry.
#include "../network/scripted_server.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "data/di/locator.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/network_setup.h"
#include "ui/screens/auth/delete_profile/delete_profile_bloc.h"
#include "ui/screens/auth/edit_login/edit_login_bloc.h"
#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"
#include "ui/screens/auth/login/login_bloc.h"
#include "ui/screens/auth/register/register_bloc.h"
#include "utils/network/dio_options.h"
#include "utils/settings/shared_pref.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The declared type matters even when the body is malformed: the broken-body test below needs a
// reply that claims to be JSON and then fails to parse.
const ScriptedServer::Headers kJson{{"Content-Type", "application/json"}};

// Every state a machine emits, in order.
template <typename Machine> class StateLog {
public:
    using State = std::decay_t<decltype(std::declval<Machine>().state())>;
    // Recording starts at construction, so the state the machine already holds is not in the list:
    // one event gives two entries, loading and then the outcome. The slot captures this log by
    // address while the connection lives as long as the machine, so declare the log after the
    // machine, never copy or move it, and let no state be emitted once it is gone.
    explicit StateLog(Machine &machine) {
        QObject::connect(&machine, &BlocBase::stateChanged, &machine,
                         [this, &machine] { states.append(machine.state()); });
    }
    // Waits until count states have arrived.
    bool waitFor(int count) {
        // Runs the event loop while waiting, which is what lets the request and its reply make
        // progress. The count is a running total since the log was made, not the number of new
        // states. The limit of 5000 ms is above the 3000 ms client timeouts set in initTestCase,
        // so a stalled request shows up as an error state before this gives up.
        return QTest::qWaitFor([&] { return states.size() >= count; }, 5000);
    }
    QList<State> states;
};

QString requestLine(const QByteArray &request) {
    return QString::fromUtf8(request.left(request.indexOf("\r\n")));
}
} // namespace

// Each test builds a machine, attaches a StateLog, scripts the server's reply and only then adds
// the event; reversing the last two would let the request meet the previous test's reply. It then
// waits for two more states per event and compares the states, and often the last request the
// server received. The server, the client options and the registered repository are shared by the
// whole run, so a test that changes the options has to put them back.
class TestAccountBlocs : public QObject {
    Q_OBJECT

private:
    ScriptedServer *_server = nullptr;

private Q_SLOTS:
    void initTestCase() {
        NetworkSetup::install();
        // The machines are constructed without arguments, so the repository is put in the locator
        // before the first of them exists.
        di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
        _server = new ScriptedServer(this);
        // The address is published before the default options are built. Together with the "v2/"
        // prefix it gives the "/v2/..." paths the request lines are compared with.
        qputenv("DUSAR_API_BASE_URL", _server->url().toUtf8());
        BaseOptions options = DioOptions::defaultOptions(QStringLiteral("v2/"));
        // Kept under the 5 seconds that StateLog::waitFor allows.
        options.connectTimeout = 3000ms;
        options.receiveTimeout = 3000ms;
        DioOptions::reconfigure(options);
    }

    void cleanupTestCase() {
        // Successful sign-ins here go through the real repository and store these five settings,
        // the token among them, so they are removed to keep later runs from starting signed in.
        for (const char *key : {"loginData", "token", "username", "first_name", "last_name"})
            dusar::waitFor(SharedPref::remove(QString::fromLatin1(key)));
    }

    void machinesStartInTheirInitialState() {
        // The temporary machine lives until the end of the full expression, so its state can be
        // inspected in place. No event is added and no request is made.
        QVERIFY(std::holds_alternative<LoginInitial>(LoginBloc().state()));
        QVERIFY(std::holds_alternative<RegisterInitial>(RegisterBloc().state()));
        QVERIFY(std::holds_alternative<ForgotPasswordInitial>(ForgotPasswordBloc().state()));
        QVERIFY(std::holds_alternative<EditLoginInitialState>(EditLoginBloc().state()));
        QVERIFY(std::holds_alternative<DeleteProfileInitialState>(DeleteProfileBloc().state()));
    }

    void loginSucceedsAndRepeats() {
        LoginBloc bloc;
        StateLog log(bloc);
        _server->answer(200, R"({"success":true,"display_message":"ok","error":null,
            "payload":{"token":"t","username":"u","first_name":"A","last_name":null}})",
                        kJson);
        // The event lists "pw" before "u", while AuthRepository::login takes the user first; both
        // are strings, so a swap would compile.
        bloc.add(Login{"pw", "u"});
        QVERIFY(log.waitFor(2));
        QCOMPARE(log.states, (QList<LoginState>{LoginLoadingState{}, LoginSuccessState{}}));
        // A new event starts the cycle again with the loading state.
        bloc.add(Login{"pw", "u"});
        // The total is 4 because the first cycle's two states are still in the log; mid(2) below
        // drops them and leaves the second cycle. The scripted answer serves both requests.
        QVERIFY(log.waitFor(4));
        QCOMPARE(log.states.mid(2), (QList<LoginState>{LoginLoadingState{}, LoginSuccessState{}}));
    }

    void loginWith204StillSucceeds() {
        LoginBloc bloc;
        StateLog log(bloc);
        // For a 204 the repository returns an empty object and stores nothing, yet the machine
        // reports success: it means that the call did not throw, not that an account was saved.
        _server->answer(204, "", kJson);
        bloc.add(Login{"pw", "u"});
        QVERIFY(log.waitFor(2));
        QCOMPARE(log.states.last(), LoginState(LoginSuccessState{}));
    }

    void loginTimeoutCarriesItsMessage() {
        // The options are shared by the whole process, so the test shortens the timeout on a copy
        // and keeps the old values to put back.
        const BaseOptions saved = DioOptions::options();
        BaseOptions options = saved;
        options.receiveTimeout = 200ms;
        DioOptions::reconfigure(options);
        _server->setScript({{}, false});
        LoginBloc bloc;
        StateLog log(bloc);
        bloc.add(Login{"pw", "u"});
        QVERIFY(log.waitFor(2));
        DioOptions::reconfigure(saved);
        QCOMPARE(
            log.states,
            (QList<LoginState>{LoginLoadingState{},
                               LoginErrorState{"Receive timeout in connection with API server"}}));
    }

    void registerSendsItsFieldsAndFailsWithTheCode() {
        RegisterBloc bloc;
        StateLog log(bloc);
        _server->answer(400, R"({"errorCode":7007})", kJson);
        // The two passwords differ on purpose: the machine does not compare them, and both have to
        // reach the server under their own names.
        bloc.add(Register{"u@x.uz", "secret1", "secret2", "Ali", "Vali", "+99890"});
        QVERIFY(log.waitFor(2));
        // The numeric errorCode 7007 arrives in the error state as the text "7007".
        QCOMPARE(log.states,
                 (QList<RegisterState>{RegisterLoadingState{}, RegisterErrorState{"7007"}}));
        // Only the start of the body is compared, because signup appends further fields (type,
        // version, os) after the phone. Form encoding turns "@" into %40 and the leading "+" of
        // the phone into %2B; a bare "+" would be read back as a space.
        const QByteArray body = ScriptedServer::body(_server->requests().last());
        QVERIFY2(body.startsWith("username=u%40x.uz&password=secret1&confirm_password=secret2&"
                                 "first_name=Ali&last_name=Vali&phone=%2B99890"),
                 body.constData());
    }

    void registerSucceedsWhenSignupSwallowsAnError() {
        RegisterBloc bloc;
        StateLog log(bloc);
        // A 201 whose JSON does not parse makes signup return an empty optional instead of
        // throwing, and the machine counts any return without an exception as success.
        _server->answer(201, "{broken", kJson);
        bloc.add(Register{"u", "p", "p", "f", "l", ""});
        QVERIFY(log.waitFor(2));
        QCOMPARE(log.states.last(), RegisterState(RegisterSuccessState{}));
    }

    // CodeConfirm's kind chooses the request; the success state carries the kind.
    void codeConfirmKindChoosesTheRequest_data() {
        // Kind 0 selects the sign-up path. The row with 7 shows that the recovery path is the
        // fallback for other values and not a match on 1.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("sign-up") << 0 << "POST /v2/register/confirm HTTP/1.1";
        QTest::newRow("recovery") << 1 << "POST /v2/user/confirm HTTP/1.1";
        QTest::newRow("other kind") << 7 << "POST /v2/user/confirm HTTP/1.1";
    }
    void codeConfirmKindChoosesTheRequest() {
        QFETCH(int, kind);
        QFETCH(QString, line);
        ForgotPasswordBloc bloc;
        StateLog log(bloc);
        _server->answer(200, R"({"success":true})", kJson);
        bloc.add(CodeConfirm{"u", "12345", kind});
        QVERIFY(log.waitFor(2));
        // The kind comes back unchanged, so the last row expects CodeConfirmSuccessState{7} and
        // not a value normalised to 1.
        QCOMPARE(log.states, (QList<ForgotPasswordState>{ForgotPasswordLoadingState{},
                                                         CodeConfirmSuccessState{kind}}));
        QCOMPARE(requestLine(_server->requests().last()), line);
    }

    void forgotPasswordEvents_data() {
        // The two events are different types and cannot share a column, so a number picks which
        // one the test builds.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("line");
        QTest::newRow("ChangePassword") << 0 << "POST /v2/user/forgot-password HTTP/1.1";
        QTest::newRow("ResetPassword") << 1 << "POST /v2/user/reset-password HTTP/1.1";
    }
    void forgotPasswordEvents() {
        QFETCH(int, which);
        QFETCH(QString, line);
        ForgotPasswordBloc bloc;
        StateLog log(bloc);
        _server->answer(200, R"({"success":true})", kJson);
        if (which == 0)
            bloc.add(ChangePassword{"u"});
        else
            bloc.add(ResetPassword{"u", " new pass"});
        QVERIFY(log.waitFor(2));
        // Both events end in the same success state, so only the request line tells the two rows
        // apart.
        QCOMPARE(log.states, (QList<ForgotPasswordState>{ForgotPasswordLoadingState{},
                                                         ForgotPasswordSuccessState{}}));
        QCOMPARE(requestLine(_server->requests().last()), line);
        // Then a refused one: the error state carries the code; the machine stays usable.
        _server->answer(400, R"({"errorCode":7003})", kJson);
        // Sent to the same machine, which adds a second loading state and the error: 2 + 2 = 4
        // entries.
        bloc.add(CodeConfirm{"u", "1", 1});
        QVERIFY(log.waitFor(4));
        QCOMPARE(log.states.last(), ForgotPasswordState(ForgotPasswordErrorState{"7003"}));
    }

    void editLoginConfirmWith202StillSucceeds() {
        EditLoginBloc bloc;
        StateLog log(bloc);
        // The repository's editLoginConfirm returns false for a 202, but the machine does not turn
        // that into an error.
        _server->answer(202, "", kJson);
        bloc.add(EditLoginCodeConfirm{"old@x.uz", "12345", "email"});
        QVERIFY(log.waitFor(2));
        QCOMPARE(log.states,
                 (QList<EditLoginState>{EditLoginLoadingState{}, EditLoginConfirmSuccessState{}}));
        _server->answer(201, R"({"success":true})", kJson);
        bloc.add(EditLogin{"new@x.uz", "old@x.uz", "pw", "email"});
        QVERIFY(log.waitFor(4));
        QCOMPARE(log.states.last(), EditLoginState(EditLoginSuccessState{}));
        QCOMPARE(requestLine(_server->requests().last()), "POST /v2/user/change-username HTTP/1.1");
    }

    // One machine goes through refusal, retry and confirmation, so the waits grow by two each
    // time: 2, 4, 6.
    void deleteProfileSteps() {
        DeleteProfileBloc bloc;
        StateLog log(bloc);
        _server->answer(401, R"({"errorCode":7005})", kJson);
        bloc.add(DeleteProfile{});
        QVERIFY(log.waitFor(2));
        QCOMPARE(log.states, (QList<DeleteProfileState>{DeleteProfileLoadingState{},
                                                        DeleteProfileErrorState{"7005"}}));
        _server->answer(200, R"({"success":true})", kJson);
        bloc.add(DeleteProfile{});
        QVERIFY(log.waitFor(4));
        QCOMPARE(log.states.last(), DeleteProfileState(DeleteProfileSuccessState{}));
        QCOMPARE(requestLine(_server->requests().last()), "DELETE /v2/user/delete HTTP/1.1");
        // No new script is needed, since the 200 answer from the previous step is still in force.
        // The confirmation has a success state of its own, distinct from the one for the first
        // request.
        bloc.add(DeleteProfileConfirm{"12345"});
        QVERIFY(log.waitFor(6));
        QCOMPARE(log.states.last(), DeleteProfileState(DelProfCodeConfirmSuccessState{}));
        QCOMPARE(ScriptedServer::body(_server->requests().last()), QByteArray("code=12345"));
    }

    // A machine dropped while its request runs: the request finishes without touching it.
    void droppedMachineIsLeftAlone() {
        _server->setScript(
            {{{300, ScriptedServer::reply(200, R"({"success":true})", kJson)}}, true});
        // The server keeps requests from earlier tests, so the new one is recognised by the count
        // going up by one.
        const qsizetype before = _server->requests().size();
        auto *bloc = new ForgotPasswordBloc;
        bloc->add(ChangePassword{"u"});
        // No event loop has run since add(), so this also shows that the loading state is set
        // before add() returns. The machine is then deleted before the server has had a chance to
        // see the request.
        QVERIFY(std::holds_alternative<ForgotPasswordLoadingState>(bloc->state()));
        delete bloc;
        // The request still goes out and its reply arrives after the machine is gone (the
        // sanitizer build fails here if the handler touched the machine).
        QTRY_COMPARE(_server->requests().size(), before + 1);
        // Keeps the event loop turning so that the late reply is really delivered and handled
        // before the test ends.
        QTest::qWait(500);
    }
};

DUSAR_TEST_MAIN(TestAccountBlocs, QCoreApplication)
#include "test_account_blocs.moc"
