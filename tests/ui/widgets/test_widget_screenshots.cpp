// Renders the common controls at the design size in both themes and both scripts. With
// DUSAR_SCREENSHOT_DIR set, every picture is also saved there as a PNG for looking at.
#include "support/test_env.h"
#include "widget_fixture.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/wait_for.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/spacer.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

// No reference pictures are compared. Each row grabs the window and checks a few pixels whose
// colour follows from the theme, so a moved control passes as long as those points keep their
// colour. Every row builds its own window, while theme and script outlive the row and are
// therefore set again at the start of each one.
class TestWidgetScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void scenes_data();
    void scenes();

private:
    // Made once in initTestCase() and shared by all rows; scenes() takes the LanguageCubit from
    // its registry.
    std::unique_ptr<BlocScope> _blocs;
};

namespace {
// A page of the app to dim: surface background with a few tiles.
class SamplePage : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), myTheme().theme().surface);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tiles start at x = 120, 430, 740 and 1050, and the last ends at 1310, inside the
        // 1440 wide window. Nothing is painted above y = 140, so the corner pixel (4, 4) that
        // scenes() samples stays bare surface colour.
        for (int i = 0; i < 4; ++i) {
            const QRectF tile(120 + i * 310, 140, 260, 320);
            painter.setBrush(myTheme().theme().scaffoldBackground);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(tile, 12, 12);
            painter.setBrush(kAccentOrange);
            // A button-like bar near the foot of the tile: 220 x 50, from y = 380 to y = 430.
            painter.drawRoundedRect(tile.adjusted(20, 240, -20, -30), 10, 10);
        }
    }
};

// Source-over mixing per channel, for an opaque colour below; the result is opaque too. Black at
// 54 % over a white channel gives 1 * 0.46 + 0 * 0.54 = 0.46, about 117 of 255.
QColor blend(const QColor &below, const QColor &over) {
    const double a = over.alphaF();
    return QColor::fromRgbF(static_cast<float>(below.redF() * (1 - a) + over.redF() * a),
                            static_cast<float>(below.greenF() * (1 - a) + over.greenF() * a),
                            static_cast<float>(below.blueF() * (1 - a) + over.blueF() * a));
}

// Allows each channel to be off by 2, because blending in 8 bits may round differently from
// blend(): 117 matches 119 but not 120. Alpha is not compared.
bool near(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

// Saved before anything is checked, so that a failing picture can be looked at too.
// A close-up, twice as large, is saved too when detail is given.
void save(const QImage &shot, const QRect &detail = {}) {
    // Without the variable nothing is written, and the caller's checks run all the same.
    const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The row's tag makes the file name unique, for example buttons_dark_latin.png. The folder
    // must already exist, as QImage::save() does not create it.
    const QString name = dir + "/" + QTest::currentDataTag();
    // A failed write marks the row as failed but returns only from save(), so the caller still
    // goes on to its colour checks.
    QVERIFY(shot.save(name + ".png"));
    // The margin of 16 pixels on each side adds 32 to both dimensions, which doubled is the 64
    // added to the target size. A 500 x 300 detail is cut out as 532 x 332 and saved as 1064 x
    // 664, so the proportions hold although the aspect ratio is ignored.
    if (!detail.isEmpty())
        QVERIFY(shot.copy(detail.adjusted(-16, -16, 16, 16))
                    .scaled(detail.size() * 2 + QSize(64, 64), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation)
                    .save(name + "_closeup.png"));
}

QWidget *eyeButton() {
    auto *eye = new SvgIcon(QStringLiteral("assets/svg/eye_hidden.svg"));
    eye->setFixedSize(24, 24);
    return eye;
}

// The content of a sign-in dialog: a title, two fields and a button.
QWidget *sampleForm(AppTextField *&login, AppTextField *&password, AppButton *&button) {
    // The fields and the button are handed back through the reference parameters. The layout makes
    // them children of content, so they live no longer than it does.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(du::wi(40), du::hi(40), du::wi(40), du::hi(40));
    // Leaves the Spacer widgets as the only gaps; the style's default spacing would otherwise be
    // added to them.
    column->setSpacing(0);
    auto *title = new QLabel(t(QStringLiteral("Хуш келибсиз")));
    title->setFont(myTheme().theme().text.headlineLarge.font());
    // palette() gives a shared constant palette, so the colour is changed in a copy that has to be
    // set back on the label.
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, myTheme().theme().text.headlineLarge.color);
    title->setPalette(palette);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(Spacer::height(24));
    login = new AppTextField(t(QStringLiteral("Телефон ёки email")));
    login->setFixedWidth(du::wi(420));
    // An empty optional means valid. Text made only of spaces counts as missing, since it is
    // trimmed first.
    login->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t(QStringLiteral("Телефон ёки email киритинг*"));
        return std::nullopt;
    });
    column->addWidget(login);
    column->addWidget(Spacer::height(16));
    password = new AppTextField(t(QStringLiteral("Парол")));
    password->setFixedWidth(du::wi(420));
    password->setObscureText(true);
    password->setSuffixIcon(eyeButton());
    password->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t(QStringLiteral("Паролни киритинг*"));
        return std::nullopt;
    });
    column->addWidget(password);
    column->addWidget(Spacer::height(24));
    button = new AppButton(t(QStringLiteral("Кириш")));
    button->setFixedWidth(du::wi(420));
    column->addWidget(button);
    return content;
}
} // namespace

void TestWidgetScreenshots::initTestCase() {
    registerAssetFonts();
    // Its constructor makes the registry current, which t() relies on, so this must come before
    // the first scene builds its texts.
    _blocs = std::make_unique<BlocScope>();
}

void TestWidgetScreenshots::cleanup() {
    // Runs after every row, failed ones included, so a dark row does not leave the dark theme
    // behind.
    if (myTheme().isDark())
        dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
    // Carries out pending deleteLater() calls now, so that no widget of this row lingers into the
    // next.
    flushDeletes();
}

void TestWidgetScreenshots::scenes_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("cyrillic");
    // Four scenes in two themes and two scripts give 16 rows. scenes() treats any name other than
    // the first two as a confirm dialog, so a new scene needs its own branch there.
    for (const char *scene : {"buttons", "app_dialog_form", "confirm_icon", "confirm_plain"})
        for (bool dark : {false, true})
            for (bool cyrillic : {false, true})
                QTest::addRow("%s_%s_%s", scene, dark ? "dark" : "light",
                              cyrillic ? "cyrillic" : "latin")
                    << QString::fromLatin1(scene) << dark << cyrillic;
}

void TestWidgetScreenshots::scenes() {
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    QFETCH(bool, cyrillic);
    // Theme and script are switched before any widget exists, because the scenes read colours and
    // call t() while they build their widgets.
    dusar::waitFor(myTheme().toggleTheme(dark ? ThemeMode::dark : ThemeMode::light));
    dusar::waitFor(_blocs->registry.get<LanguageCubit>()->setTransliteration(
        cyrillic ? Transliteration::cyrillic : Transliteration::latin));

    // Lives on the stack, so every way out of this function, a failed check included, destroys the
    // window and clears the global navigationKey.
    NavigatorHost host;
    // The buttons on a bare page; the dialogs over a page with something to dim.
    QWidget *page = scene == "buttons" ? new QWidget : new SamplePage;
    if (scene == "buttons") {
        // A plain QWidget child paints no background of its own; the palette colour shows only
        // with auto fill switched on. SamplePage paints its surface itself.
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, myTheme().theme().surface);
        page->setPalette(palette);
        page->setAutoFillBackground(true);
    }
    host.navigator->pushAndRemoveAll(page);
    host.show();
    // Keyboard focus reaches a widget only in an active window, and the form scene waits for its
    // login field to be focused.
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    const AppTheme &theme = myTheme().theme();
    QWidget *panel = nullptr;

    if (scene == "buttons") {
        auto *column = new QVBoxLayout(page);
        column->setAlignment(Qt::AlignCenter);
        auto *normal = new AppButton(t(QStringLiteral("Кириш")));
        auto *loading = new AppButton(t(QStringLiteral("Кириш")));
        loading->setLoading(true);
        for (AppButton *button : {normal, loading}) {
            button->setFixedWidth(du::wi(420));
            column->addWidget(button);
            column->addWidget(Spacer::height(24));
        }
        QTRY_VERIFY(normal->height() > 0 && loading->isVisible());
        // Far enough into the spinner's cycle for a long arc.
        QTest::qWait(450);
        const QImage shot = host.window.grab().toImage();
        save(shot);
        // Sampled near the left edge at mid-height, away from the middle where a letter of the
        // title could be hit.
        const QPoint fill = normal->mapTo(&host.window, QPoint(8, normal->height() / 2));
        QVERIFY(near(shot.pixelColor(fill), kAccentOrange));
        // The title is white.
        const QRect title =
            normal->titleLabel()->geometry().translated(normal->mapTo(&host.window, QPoint()));
        int titleWhite = 0;
        // One row of pixels through the middle of the title is enough, as it crosses the strokes
        // of the letters. The threshold of 240 leaves room for smoothed edges that are not pure
        // white.
        for (int x = title.left(); x <= title.right(); ++x)
            titleWhite += shot.pixelColor(x, title.center().y()).lightness() > 240 ? 1 : 0;
        QVERIFY(titleWhite > 0);
        // The loading button shows only the white spinner, centred.
        const QPoint centre = loading->mapTo(&host.window, loading->rect().center());
        int white = 0;
        // Looks at 41 pixels in a horizontal line through the centre. An arc is seen only where it
        // crosses that line, hence the wait for a long one.
        for (int dx = -20; dx <= 20; ++dx)
            white += shot.pixelColor(centre + QPoint(dx, 0)).lightness() > 240 ? 1 : 0;
        QVERIFY(white > 0);
        // The checks below need a panel, and this scene has none.
        return;
    }

    if (scene == "app_dialog_form") {
        AppTextField *login = nullptr;
        AppTextField *password = nullptr;
        AppButton *button = nullptr;
        QWidget *content = sampleForm(login, password, button);
        auto *dialog = new AppDialog(content);
        showAppDialog(dialog);
        login->setText(QStringLiteral("+998 90 123 45 67"));
        // With the login filled and the password left empty, one picture shows a valid field and a
        // field with its error text.
        AppForm(content).validate();
        login->controller()->setFocus();
        QTRY_VERIFY(login->isFocused());
        QVERIFY(password->errorText());
        QVERIFY(!login->errorText());
        panel = dialog->panel();
    } else {
        const bool withIcon = scene == "confirm_icon";
        auto *dialog = new ConfirmDialog(
            QStringLiteral("Китоб файлини ўчирмоқчисиз?"), [] {},
            withIcon ? QStringLiteral("assets/svg/trash_thin.svg") : QString());
        showAppDialog(dialog);
        panel = dialog->panel();
    }
    // Let the label float and the layout settle.
    QTest::qWait(250);
    const QImage shot = host.window.grab().toImage();
    // The panel's rectangle in window coordinates, which are also those of the grabbed picture; it
    // serves both the close-up and the sampling point below.
    const QRect area(panel->mapTo(&host.window, QPoint()), panel->size());
    save(shot, area);
    // The barrier dims the page with 54 % black; the panel is the scaffold background.
    QVERIFY(near(shot.pixelColor(4, 4), blend(theme.surface, DialogRoute::barrierColor())));
    // Half-way across and 3 pixels below the top edge, a point clear of the corners and above the
    // content.
    QVERIFY(near(shot.pixelColor(area.left() + area.width() / 2, area.top() + 3),
                 theme.scaffoldBackground));
}

DUSAR_TEST_MAIN(TestWidgetScreenshots, QApplication)
#include "test_widget_screenshots.moc"
