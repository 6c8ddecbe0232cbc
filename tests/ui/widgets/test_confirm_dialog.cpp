/*
 * Drives a ConfirmDialog through a navigator stack and checks its answers, layout, script, colours
 * and scaling. A test usually builds a NavigatorHost, pushes a dialog with showAppDialog(), then
 * reads stack depth, widget geometry or label text. Script, theme and ScreenUtil size are shared
 * by all the tests, so init() sets Latin before each run and cleanup() restores the 1440 x 900
 * size and the light theme. The expected pixel numbers hold at that base size, where one design
 * unit is one pixel.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "widget_fixture.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/wait_for.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

class TestConfirmDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void yesClosesBeforeOnConfirmRuns();
    void onConfirmMayOpenAnotherDialog();
    void noOnlyCloses();
    void answersCountOnce();
    void withoutIconStartsWithTheQuestion();
    void iconSitsInARedCircleAboveAGap();
    void messageFollowsTheScript_data();
    void messageFollowsTheScript();
    void buttonsAndLabelsScaleWithTheWindow();
    void messageUsesTheHeadlineStyle();
    void detailLineUnderTheQuestion_data();
    void detailLineUnderTheQuestion();

private:
    void setScript(Transliteration script);
    // Created once in initTestCase() and kept for the whole run, because setScript() fetches the
    // LanguageCubit from its registry. It must exist before init() first runs.
    std::unique_ptr<BlocScope> _blocs;
};

namespace {
const QString kDelete = QStringLiteral("Китоб файлини ўчирмоқчисиз?");
const QString kTrash = QStringLiteral("assets/svg/trash_thin.svg");
} // namespace

void TestConfirmDialog::initTestCase() {
    registerAssetFonts();
    _blocs = std::make_unique<BlocScope>();
}

// Qt Test calls this before each test function and each data row. messageFollowsTheScript() leaves
// Cyrillic chosen, so without this the next row would start in the wrong script.
void TestConfirmDialog::init() {
    setScript(Transliteration::latin);
}

// The resets live here and not at the end of the tests because a failing QCOMPARE returns from its
// test at once, while cleanup() still runs. A failure after the resize or the dark theme thus does
// not spread to later tests.
void TestConfirmDialog::cleanup() {
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    if (myTheme().isDark())
        dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
    flushDeletes();
}

void TestConfirmDialog::setScript(Transliteration script) {
    // Waits for the change to finish, so callers may compare label texts on the very next line.
    dusar::waitFor(_blocs->registry.get<LanguageCubit>()->setTransliteration(script));
}

void TestConfirmDialog::yesClosesBeforeOnConfirmRuns() {
    NavigatorHost host;
    host.show();
    // Starts at -1, a depth no stack has, so a callback that never ran cannot pass the depth
    // comparison by accident.
    int depthSeen = -1;
    QWidget *topSeen = nullptr;
    int runs = 0;
    // Held by QPointer, which turns null when the dialog is destroyed; the last check of the test
    // relies on that.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(kDelete, [&] {
        ++runs;
        depthSeen = host.navigator->depth();
        topSeen = host.navigator->top();
    });
    showAppDialog(dialog);
    // Depth 2 is the host's page plus the dialog.
    QCOMPARE(host.navigator->depth(), 2);
    QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
    QCOMPARE(runs, 1);
    // The callback recorded depth 1 with the page on top, so the dialog had already left the stack
    // when it ran. Closing after the callback would have recorded 2.
    QCOMPARE(depthSeen, 1);
    QCOMPARE(topSeen, host.page);
    flushDeletes();
    QVERIFY(dialog.isNull());
}

void TestConfirmDialog::onConfirmMayOpenAnotherDialog() {
    NavigatorHost host;
    host.show();
    QPointer<ConfirmDialog> next;
    // The callback stores the second dialog in a local captured by reference, which works because
    // the click runs it while this function is still active.
    auto *first = new ConfirmDialog(QStringLiteral("Логинни ўзгартиришни\nхоҳлайсизми?"), [&] {
        next = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [] {});
        showAppDialog(next);
    });
    showAppDialog(first);
    QTest::mouseClick(first->yesButton(), Qt::LeftButton);
    QVERIFY(next);
    // Page plus new dialog. A depth of 3 would mean the first dialog stayed open, and 1 that its
    // closing took the new one away.
    QCOMPARE(host.navigator->depth(), 2);
    QCOMPARE(host.navigator->top(), next.data());
}

void TestConfirmDialog::noOnlyCloses() {
    NavigatorHost host;
    host.show();
    int runs = 0;
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(
        kDelete, [&runs] { ++runs; }, kTrash);
    showAppDialog(dialog);
    QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
    QCOMPARE(runs, 0);
    QCOMPARE(host.navigator->depth(), 1);
    flushDeletes();
    QVERIFY(dialog.isNull());
}

void TestConfirmDialog::answersCountOnce() {
    NavigatorHost host;
    host.show();
    // This dialog is the thing a surplus close would remove. The stack is page, below, dialog, so
    // one close leaves depth 2 and a second one would leave 1.
    auto *below = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [] {});
    showAppDialog(below);
    int runs = 0;
    auto *dialog = new ConfirmDialog(kDelete, [&runs] { ++runs; });
    showAppDialog(dialog);
    // Calls the slots directly, since a closed dialog can no longer be clicked reliably. The
    // dialog has to outlive its first answer for the two calls that follow, so no flushDeletes()
    // may come between them.
    dialog->confirm();
    // A second answer must not close the dialog beneath.
    dialog->confirm();
    dialog->decline();
    QCOMPARE(runs, 1);
    QCOMPARE(host.navigator->depth(), 2);
    QCOMPARE(host.navigator->top(), below);
}

void TestConfirmDialog::withoutIconStartsWithTheQuestion() {
    NavigatorHost host;
    host.show();
    auto *dialog = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [] {});
    showAppDialog(dialog);
    QVERIFY(!dialog->iconBadge());
    QVERIFY(dialog->panel()->findChildren<SvgIcon *>().isEmpty());
    // The question is the first thing, right under the 36 h inset.
    QCOMPARE(dialog->panel()->layout()->itemAt(0)->widget(), dialog->messageLabel());
    QCOMPARE(dialog->messageLabel()->geometry().top(), 36);
    // 32 h below the question come the buttons, and 36 h below them the panel ends.
    const QRect yes = dialog->yesButton()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at top 36 and
    // 40 high has bottom 75, so the buttons start at 75 + 1 + 32 = 108.
    QCOMPARE(yes.top(), dialog->messageLabel()->geometry().bottom() + 1 + 32);
    QCOMPARE(dialog->panel()->height(), yes.bottom() + 1 + 36);
}

void TestConfirmDialog::iconSitsInARedCircleAboveAGap() {
    NavigatorHost host;
    host.show();
    auto *dialog = new ConfirmDialog(
        kDelete, [] {}, kTrash);
    showAppDialog(dialog);
    QWidget *badge = dialog->iconBadge();
    QVERIFY(badge);
    auto *icon = badge->findChild<SvgIcon *>();
    QVERIFY(icon);
    QCOMPARE(icon->asset(), kTrash);
    QCOMPARE(icon->size(), QSize(40, 40));
    QCOMPARE(badge->size(), QSize(72, 72));
    QCOMPARE(badge->geometry().top(), 36);
    // One pixel of slack, because QRect::center() rounds to whole pixels and the two widths may
    // differ in parity.
    QVERIFY(qAbs(badge->geometry().center().x() - dialog->panel()->rect().center().x()) <= 1);
    // With the badge at top 36 and 72 high, bottom() is 107, so the question starts at 107 + 1 +
    // 24 = 132.
    QCOMPARE(dialog->messageLabel()->geometry().top(), badge->geometry().bottom() + 1 + 24);
    // The circle is #E42B2B at 10 %: a red tint inside it, none in the corners outside it.
    const QImage image = badge->grab().toImage();
    // The point lies 30 px from the centre (36, 36), inside the radius of 36. On white, a 10 %
    // tint gives red near 252 and green near 234, a difference of about 18, well over the 10 asked
    // for.
    const QColor inside = image.pixelColor(6, 36);
    QVERIFY(inside.red() > inside.green() + 10);
    // About 49 px from the centre and so outside the circle; equal red and green mean a neutral
    // background there.
    const QColor corner = image.pixelColor(1, 1);
    QCOMPARE(corner.red(), corner.green());
}

void TestConfirmDialog::messageFollowsTheScript_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("cyrillic");
    // The rows cover both directions: a Cyrillic source must turn into Latin, and a Latin one into
    // Cyrillic, while the source's own script gives the text back unchanged.
    QTest::newRow("written in Cyrillic")
        << kDelete << QStringLiteral("Kitob faylini o\u02BBchirmoqchisiz?") << kDelete;
    QTest::newRow("written in Latin")
        << QStringLiteral("Tizimdan chiqish") << QStringLiteral("Tizimdan chiqish")
        << QStringLiteral("Тизимдан чиқиш");
    QTest::newRow("line break kept") << QStringLiteral("Профилни ўчиришни\nхоҳлайсизми?")
                                     << QStringLiteral("Profilni o\u02BBchirishni\nxohlaysizmi?")
                                     << QStringLiteral("Профилни ўчиришни\nхоҳлайсизми?");
}

void TestConfirmDialog::messageFollowsTheScript() {
    QFETCH(QString, message);
    QFETCH(QString, latin);
    QFETCH(QString, cyrillic);
    NavigatorHost host;
    auto *dialog = new ConfirmDialog(message, [] {});
    showAppDialog(dialog);
    QCOMPARE(dialog->messageLabel()->text(), latin);
    QCOMPARE(dialog->yesButton()->text(), QStringLiteral("Ha"));
    QCOMPARE(dialog->noButton()->text(), QStringLiteral("Yo\u02BBq"));
    // An open dialog redraws when the script changes.
    setScript(Transliteration::cyrillic);
    QCOMPARE(dialog->messageLabel()->text(), cyrillic);
    QCOMPARE(dialog->yesButton()->text(), QStringLiteral("Ҳа"));
    QCOMPARE(dialog->noButton()->text(), QStringLiteral("Йўқ"));
    // And a dialog made while Cyrillic is chosen starts in Cyrillic.
    auto *later = new ConfirmDialog(message, [] {});
    showAppDialog(later);
    QCOMPARE(later->messageLabel()->text(), cyrillic);
}

void TestConfirmDialog::buttonsAndLabelsScaleWithTheWindow() {
    NavigatorHost host;
    host.show();
    auto *dialog = new ConfirmDialog(
        kDelete, [] {}, kTrash);
    showAppDialog(dialog);
    QAbstractButton *yes = dialog->yesButton();
    QAbstractButton *no = dialog->noButton();
    QCOMPARE(yes->width(), 180);
    QCOMPARE(no->width(), 180);
    // QRect::right() is inclusive, hence the - 1: a left button spanning 0 to 179 and a right one
    // starting at 196 give 196 - 179 - 1 = 16.
    QCOMPARE(no->geometry().left() - yes->geometry().right() - 1, 16);
    QCOMPARE(yes->font().pixelSize(), 16);
    QCOMPARE(yes->font().weight(), QFont::Medium);
    QCOMPARE(yes->height(), QFontMetrics(yes->font()).height() + 24);

    // Doubles the width alone: 2880 / 1440 = 2 horizontally, 900 / 900 = 1 vertically. Widths and
    // font sizes must double while heights in h stay. The window and navigator are resized as
    // well, so the dialog gets the room for its wider buttons.
    ScreenUtil::instance().setSize(QSizeF(2880, 900));
    host.window.resize(2880, 900);
    host.navigator->resize(2880, 900);
    QCOMPARE(yes->width(), 360);
    QCOMPARE(no->width(), 360);
    QCOMPARE(yes->font().pixelSize(), 32);
    QCOMPARE(no->font().pixelSize(), 32);
    // Positions come from a layout pass that may still be pending, so this comparison retries
    // while events are processed.
    QTRY_COMPARE(no->geometry().left() - yes->geometry().right() - 1, 32);
    // The heights are in h and do not change with the width alone.
    QCOMPARE(yes->height(), QFontMetrics(yes->font()).height() + 24);
    // The icon's width follows the horizontal scale and its height the vertical one, so 40 x 40
    // becomes 80 x 40.
    QCOMPARE(dialog->iconBadge()->findChild<SvgIcon *>()->size(), QSize(80, 40));
}

void TestConfirmDialog::messageUsesTheHeadlineStyle() {
    NavigatorHost host;
    auto *dialog = new ConfirmDialog(kDelete, [] {});
    showAppDialog(dialog);
    const TextStyle headline = myTheme().theme().text.headlineLarge;
    QCOMPARE(dialog->messageLabel()->font().pixelSize(), qRound(headline.size));
    QCOMPARE(dialog->messageLabel()->font().weight(), QFont::Medium);
    QCOMPARE(dialog->messageLabel()->palette().color(QPalette::WindowText),
             QColor(0x24, 0x24, 0x24));
    QCOMPARE(dialog->panelColor(), QColor(Qt::white));
    // The theme changes while the dialog is open, so label and panel must recolour themselves; the
    // two colours swap roles. cleanup() brings the light theme back.
    dusar::waitFor(myTheme().toggleTheme(ThemeMode::dark));
    QCOMPARE(dialog->messageLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(dialog->panelColor(), QColor(0x24, 0x24, 0x24));
}

DUSAR_TEST_MAIN(TestConfirmDialog, QApplication)
void TestConfirmDialog::detailLineUnderTheQuestion_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("shown");
    const QString detail = QStringLiteral("Xatcho‘plar va izohlar o‘chiriladi.");
    QTest::newRow("light latin") << false << Transliteration::latin << detail;
    QTest::newRow("dark latin") << true << Transliteration::latin << detail;
    QTest::newRow("light cyrillic")
        << false << Transliteration::cyrillic << QStringLiteral("Хатчўплар ва изоҳлар ўчирилади.");
    QTest::newRow("dark cyrillic")
        << true << Transliteration::cyrillic << QStringLiteral("Хатчўплар ва изоҳлар ўчирилади.");
}

// A question may say under it what "Ha" does, in a smaller line that follows the script; without
// one the dialog shows none.
void TestConfirmDialog::detailLineUnderTheQuestion() {
    QFETCH(bool, dark);
    QFETCH(Transliteration, script);
    QFETCH(QString, shown);
    // Theme and script are set before the dialogs exist, so this checks what a dialog picks up
    // when it is made, not how it reacts to a change.
    dusar::waitFor(myTheme().toggleTheme(dark ? ThemeMode::dark : ThemeMode::light));
    setScript(script);
    NavigatorHost host;
    host.show();
    auto *plain = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [] {});
    showAppDialog(plain);
    // isVisibleTo() asks whether the label itself is hidden within the dialog, whatever the state
    // of the window around it.
    QVERIFY(!plain->detailLabel()->isVisibleTo(plain));
    plain->decline();
    auto *dialog = new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [] {});
    dialog->setDetail(QStringLiteral("Xatcho‘plar va izohlar o‘chiriladi."));
    showAppDialog(dialog);
    QVERIFY(dialog->detailLabel()->isVisibleTo(dialog));
    QCOMPARE(dialog->detailLabel()->text(), shown);
    QTRY_VERIFY(dialog->detailLabel()->geometry().top() >=
                dialog->messageLabel()->geometry().bottom());
    QVERIFY(dialog->detailLabel()->geometry().bottom() < dialog->yesButton()->geometry().top());
    // A screen reader must get the same line as the eye, in the chosen script and not as it was
    // passed to setDetail().
    QCOMPARE(dialog->accessibleDescription(), shown);
    // The name carries theme and script, such as confirm_detail_dark_cyrillic, so the four rows do
    // not overwrite each other's picture.
    UiFixture::screenshot(
        &host.window,
        QStringLiteral("confirm_detail_%1_%2")
            .arg(dark ? "dark" : "light", script == Transliteration::latin ? "latin" : "cyrillic"));
}

#include "test_confirm_dialog.moc"
