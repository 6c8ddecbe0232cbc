// Every account dialog in its states, in both themes and both scripts, saved as pictures when
// DUSAR_SCREENSHOT_DIR is set; each picture is also checked for the panel and the accent.
#include "auth_fixture.h"
#include "support/test_env.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/screens/auth/delete_profile/delete_profile_widget.h"
#include "ui/screens/auth/edit_login/edit_profile_page.h"
#include "ui/screens/auth/forgot_password/forgot_password_page.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/new_password/new_password_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_form.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

namespace {
// Looks at every second pixel in both directions, a quarter of the picture, and stops at the first
// match; a line one pixel wide can be missed. The tolerance holds for each channel and includes
// its ends: with 6, a red of 135 matches 129 to 141.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 6) {
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance &&
                qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}
} // namespace

// Each data row sets theme, script and settings, opens one dialog in one state and takes its
// picture. The blocs and the server are shared by the rows, so a row must set all it depends on
// and not rely on the row before.
class TestAccountScreenshots : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BlocScope> _blocs;
    ScriptedServer *_server = nullptr;

    // Without the variable nothing is written, yet the colour checks of the caller still run.
    void save(const QImage &image, const QString &name) {
        const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() {
        registerAssetFonts();
        _blocs = std::make_unique<BlocScope>();
        _server = startAccountServer(this);
    }
    // The theme is global, so a dark row has to give the light one back. The script is not reset
    // here, since each row chooses it anew.
    void cleanup() {
        if (myTheme().isDark())
            dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
        flushDeletes();
    }

    void dialogs_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("cyrillic");
        const QStringList scenes{"login_error",        "register_error", "code_0200",
                                 "code_0000",          "forgot_error",   "new_password_error",
                                 "edit_profile_error", "edit_confirm",   "delete_confirm_error",
                                 "account_menu"};
        // Ten scenes in two themes and two scripts make 40 rows. The row name, such as
        // "login_error_dark_latin", also becomes the file name
        // "account_login_error_dark_latin.png", so it must stay unique.
        for (const QString &scene : scenes)
            for (const bool dark : {false, true})
                for (const bool cyrillic : {false, true})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1_%2_%3")
                            .arg(scene, dark ? "dark" : "light", cyrillic ? "cyrillic" : "latin")))
                        << scene << dark << cyrillic;
    }
    void dialogs() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        QFETCH(bool, cyrillic);
        // Theme and script are settled before any widget is built, so that the dialog is drawn in
        // them from the start.
        dusar::waitFor(myTheme().toggleTheme(dark ? ThemeMode::dark : ThemeMode::light));
        dusar::waitFor(_blocs->registry.get<LanguageCubit>()->setTransliteration(
            cyrillic ? Transliteration::cyrillic : Transliteration::latin));
        dusar::waitFor(SharedPref::save("username", QStringLiteral("ali.valiyev@mail.uz")));
        dusar::waitFor(SharedPref::save("first_name", QStringLiteral("Ali")));
        dusar::waitFor(SharedPref::save("last_name", QStringLiteral("Valiyev")));
        AppHost host;
        QWidget *shown = nullptr;
        if (scene == "login_error") {
            auto *page = new LoginPage;
            openAccountDialog(page, true);
            type(page->loginField(), "+998901234567");
            type(page->passwordField(), "secret");
            _server->answer(401, R"({"errorCode":7005})", kJsonHeaders);
            QTest::mouseClick(page->button(), Qt::LeftButton);
            // The refusal arrives later; the picture must wait until its message is on the screen.
            QTRY_VERIFY(SnackBar::current());
        } else if (scene == "register_error") {
            auto *page = new RegisterPage;
            openAccountDialog(page, false);
            type(page->loginField(), "ali@mail");
            type(page->firstNameField(), "Al");
            type(page->phoneField(), "abc");
            type(page->passwordField(), "abcde");
            type(page->repeatField(), "abcdef");
            // The form is validated directly, which brings out the messages under the fields
            // without sending a request.
            AppForm(page->content()).validate();
        } else if (scene == "code_0200" || scene == "code_0000") {
            auto *page = new CodeConfirmPage("+998901234567", 0);
            openAccountDialog(page, false);
            // Three digits only, so the picture shows filled and empty boxes side by side.
            page->codeEntry()->setCode("123");
            if (scene == "code_0000")
                for (int i = 0; i < 120; ++i)
                    page->tick();
            QCOMPARE(page->countdownLabel()->text(), scene == "code_0000" ? "00:00" : "02:00");
        } else if (scene == "forgot_error") {
            auto *page = new ForgotPasswordPage;
            openAccountDialog(page, false);
            AppForm(page->content()).validate();
        } else if (scene == "new_password_error") {
            auto *page = new NewPasswordPage("+998901234567");
            openAccountDialog(page, false);
            // Both entries are alike, so the error shown concerns the password itself and not a
            // difference between the two.
            type(page->passwordField(), "abcde");
            type(page->repeatField(), "abcde");
            AppForm(page->content()).validate();
        } else if (scene == "edit_profile_error") {
            auto *page = new EditProfilePage;
            openAccountDialog(page, true);
            // The stored login is read after the page opens; validating earlier would picture the
            // page before it is filled.
            QTRY_VERIFY(!page->currentLogin().isEmpty());
            AppForm(page->content()).validate();
        } else if (scene == "edit_confirm") {
            openAccountDialog(new EditProfileConfirmDialog("new@mail.uz", "ali@mail.uz", "email"),
                              false);
        } else if (scene == "delete_confirm_error") {
            auto *page = new DeleteProfileConfirmDialog;
            openAccountDialog(page, false);
            page->codeEntry()->setCode("99999");
            _server->answer(400, R"({"errorCode":7003})", kJsonHeaders);
            QTest::mouseClick(page->button(), Qt::LeftButton);
            QTRY_VERIFY(SnackBar::current());
        } else if (scene == "account_menu") {
            // Built directly on the plain page, so this scene needs neither a home screen nor a
            // token.
            auto *button = new LoggedInButton({}, host.navigator->top());
            button->move(1100, 20);
            button->show();
            QTRY_COMPARE(button->nameLabel()->text(), "Ali Valiyev");
            // The button is fitted only once the name has arrived, as its width follows the text,
            // and the menu is then placed by the final size.
            button->adjustSize();
            button->openMenu();
            QTRY_COMPARE(button->arrowTurns(), 0.5);
            // The menu is a window of its own: draw the button and the menu together.
            QImage image(host.window.size(), QImage::Format_ARGB32);
            image.fill(myTheme().theme().surface);
            QPainter painter(&image);
            host.window.render(&painter);
            // Turns the menu's screen position into one inside the window, so that it lands in the
            // picture where a reader would see it.
            const QPoint menuAt = host.window.mapFromGlobal(button->menu()->pos());
            button->menu()->render(&painter, menuAt);
            // The painter must let go of the image before its pixels are read and saved.
            painter.end();
            QVERIFY(hasColour(image, QColor(0xFF, 0x87, 0x01)));
            save(image, QStringLiteral("account_%1").arg(QTest::currentDataTag()));
            // Leaves before the common part below, whose grab of the window would not contain the
            // menu.
            return;
        }
        shown = host.navigator->top();
        QTest::qWait(350); // labels float, digits fade in
        const QImage image = host.window.grab().toImage();
        // The panel is a flat area and has to match closely, within 2 for each channel; the accent
        // is allowed 10.
        QVERIFY(hasColour(image, myTheme().theme().scaffoldBackground, 2));
        QVERIFY(hasColour(image, kAccentOrange, 10));
        QVERIFY(shown);
        save(image, QStringLiteral("account_%1").arg(QTest::currentDataTag()));
        SnackBar *bar = SnackBar::current();
        if (bar)
            bar->deleteLater();
    }
};

DUSAR_TEST_MAIN(TestAccountScreenshots, QApplication)
#include "test_account_screenshots.moc"
