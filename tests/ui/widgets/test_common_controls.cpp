/*
 * Drives the shared controls, the dialogs and the page transitions with clicks, keys, focus and
 * window sizes, then checks the geometry, colours and pictures that result. Sizes are in units of
 * a 1440 x 900 window, where one unit is one pixel; another size set in ScreenUtil rescales live
 * widgets, with width and height scaled apart. That size and the theme are shared by the tests, so
 * cleanup() restores both after each one. Dialogs and pages are shown on the navigator of a
 * NavigatorHost created beforehand. Focus, layout and animation can finish later in the event
 * loop, so such results are polled.
 */
#include "support/test_env.h"
#include "widget_fixture.h"

#include "core/wait_for.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/spacer.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace {
// Counts the layout requests sent to the widgets it is installed on; returning false lets each
// event go on to its widget, so watching does not disturb the layout.
struct LayoutRequestCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};
} // namespace

class TestCommonControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void spacersFollowTheWindow();
    void svgPictureFollowsItsLook_data();
    void svgPictureFollowsItsLook();
    void picturesKeepTheirProportions_data();
    void picturesKeepTheirProportions();
    void roundedBoxRepaintsAPartAsTheWhole_data();
    void roundedBoxRepaintsAPartAsTheWhole();
    void buttonRunsOnTap();
    void loadingButtonIgnoresTapsAndShowsNoLabel();
    void buttonScalesWithTheWindow();

    void labelFloatsWithFocusOrText();
    void restingBorder_data();
    void restingBorder();
    void focusedBorderKeepsItsFixedRadius();
    void formShowsErrorsUnderTheFields();
    void fieldOptionsReachTheEditor();

    void closeButtonPopsTheDialog();
    void closeButtonSitsAtTheTopRight();
    void dialogFollowsTheTheme();
    void tallContentScrolls();
    void panelFollowsItsContent();
    void barrierTapClosesOnlyDismissibleDialogs();
    void dialogWithoutNavigatorIsDeleted();

    void pageSlidesInOverThePageBelow();
    void pageClosedWhileSlidingLeavesThePageBelow();

private:
    std::unique_ptr<BlocScope> _blocs;
};

void TestCommonControls::initTestCase() {
    registerAssetFonts();
    _blocs = std::make_unique<BlocScope>();
}

// Runs after a failed test too, so a test can change the size or the theme and leave them at any
// point.
void TestCommonControls::cleanup() {
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    if (myTheme().isDark())
        dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
    flushDeletes();
}

void TestCommonControls::spacersFollowTheWindow() {
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    Spacer *tall = Spacer::height(24);
    Spacer *wide = Spacer::width(16);
    layout->addWidget(tall);
    layout->addWidget(wide);
    // At 1440 x 900 a unit is a pixel. A spacer takes room along its own axis and none across it.
    QCOMPARE(tall->size(), QSize(0, 24));
    QCOMPARE(wide->size(), QSize(16, 0));
    QCOMPARE(tall->axis(), Spacer::Axis::vertical);
    QCOMPARE(wide->units(), 16.0);

    // Twice the width and half the height: 16 units of width become 32 pixels and 24 units of
    // height become 12, which a single common scale could not give.
    ScreenUtil::instance().setSize(QSizeF(2880, 450));
    QCOMPARE(tall->size(), QSize(0, 12));
    QCOMPARE(wide->size(), QSize(32, 0));
}

void TestCommonControls::buttonRunsOnTap() {
    int taps = 0;
    AppButton button(QStringLiteral("Kirish"), [&taps] { ++taps; });
    QSignalSpy tapped(&button, &AppButton::tapped);
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QCOMPARE(tapped.count(), 1);
    QVERIFY(button.titleLabel()->isVisible());
    QCOMPARE(button.titleLabel()->text(), QStringLiteral("Kirish"));
    QVERIFY(!button.spinner()->isVisible());
}

void TestCommonControls::loadingButtonIgnoresTapsAndShowsNoLabel() {
    int taps = 0;
    AppButton button(QStringLiteral("Kirish"), [&taps] { ++taps; });
    QSignalSpy tapped(&button, &AppButton::tapped);
    button.resize(300, button.sizeHint().height());
    button.show();
    const int restingHeight = button.sizeHint().height();

    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Space presses a button as a click does, so loading has to block both.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(taps, 0);
    QCOMPARE(tapped.count(), 0);
    QVERIFY(!button.titleLabel()->isVisible());
    QVERIFY(button.spinner()->isVisible());
    QVERIFY(button.spinner()->isAnimating());
    QCOMPARE(button.spinner()->color(), QColor(Qt::white));
    QCOMPARE(button.spinner()->strokeWidth(), 4.0);
    // The spinner is centred and the button does not change height.
    QCOMPARE(button.spinner()->geometry().center(), button.rect().center());
    QCOMPARE(button.sizeHint().height(), restingHeight);

    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Exactly one: the taps made while loading were dropped, not kept for later.
    QCOMPARE(taps, 1);
    QVERIFY(button.titleLabel()->isVisible());
    QVERIFY(!button.spinner()->isAnimating());
}

void TestCommonControls::buttonScalesWithTheWindow() {
    AppButton button(QStringLiteral("Kirish"));
    const QFont before = button.titleLabel()->font();
    QCOMPARE(before.pixelSize(), 16);
    QCOMPARE(before.weight(), QFont::Medium);
    QCOMPARE(before.family(), QStringLiteral("Poppins"));
    // The line height comes from the font itself, so the expected height is one line of text plus
    // 24 of padding.
    const int lineHeight = QFontMetrics(before).height();
    QCOMPARE(button.sizeHint().height(), lineHeight + 24);

    // Twice the size both ways: the font goes from 16 to 32 pixels and the padding from 24 to 48.
    ScreenUtil::instance().setSize(QSizeF(2880, 1800));
    const QFont after = button.titleLabel()->font();
    QCOMPARE(after.pixelSize(), 32);
    QCOMPARE(button.sizeHint().height(), QFontMetrics(after).height() + 48);
}

void TestCommonControls::labelFloatsWithFocusOrText() {
    NavigatorHost host;
    auto *field = new AppTextField(QStringLiteral("Login"), host.page);
    auto *other = new AppTextField(QStringLiteral("Parol"), host.page);
    field->setGeometry(10, 10, 400, field->sizeHint().height());
    other->setGeometry(10, 100, 400, other->sizeHint().height());
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));

    QVERIFY(!field->isLabelFloating());
    field->controller()->setFocus();
    QTRY_VERIFY(field->isFocused());
    QVERIFY(field->isLabelFloating());
    other->controller()->setFocus();
    QTRY_VERIFY(!field->isFocused());
    // Empty and without focus, the label comes back down; with text it stays up, or it would lie
    // over the text.
    QVERIFY(!field->isLabelFloating());
    field->setText(QStringLiteral("ali"));
    QVERIFY(field->isLabelFloating());
    QCOMPARE(field->text(), QStringLiteral("ali"));
    // A click on the box, off the editor, focuses the editor.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->boxRect().center().y()));
    QTRY_VERIFY(field->isFocused());
}

void TestCommonControls::restingBorder_data() {
    QTest::addColumn<std::optional<QColor>>("borderColor");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<QColor>("expected");
    QColor grey(0x6F, 0x79, 0x77);
    grey.setAlphaF(0.24f);
    QTest::newRow("neutral grey") << std::optional<QColor>() << false << grey;
    QTest::newRow("caller's colour")
        << std::optional<QColor>(QColor(Qt::red)) << false << QColor(Qt::red);
    QTest::newRow("error") << std::optional<QColor>() << true << QColor(0xB0, 0x00, 0x20);
}

void TestCommonControls::restingBorder() {
    QFETCH(std::optional<QColor>, borderColor);
    QFETCH(bool, withError);
    QFETCH(QColor, expected);
    AppTextField field(QStringLiteral("Login"));
    field.setBorderColor(borderColor);
    if (withError) {
        // Fails for any text, so validate() puts the field into its error state.
        field.setValidator([](const QString &) { return std::optional<QString>("x"); });
        QVERIFY(!field.validate());
    }
    const AppTextField::Border border = field.currentBorder();
    // rgba() compares in eight bits per channel, which leaves out finer rounding in the alpha
    // given as 0.24.
    QCOMPARE(border.color.rgba(), expected.rgba());
    QCOMPARE(border.radius, 12.0);
    QCOMPARE(border.width, 1.0);
}

void TestCommonControls::focusedBorderKeepsItsFixedRadius() {
    NavigatorHost host;
    auto *field = new AppTextField(QStringLiteral("Login"), host.page);
    field->setGeometry(10, 10, 400, field->sizeHint().height());
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    field->controller()->setFocus();
    QTRY_VERIFY(field->isFocused());
    // The focused border has radius 4 and width 1, and the same values are expected after the
    // window doubles, when the resting radius goes from 12 to 24.
    QCOMPARE(field->currentBorder(), (AppTextField::Border{QColor(0xFF, 0x98, 0x25), 4.0, 1.0}));

    ScreenUtil::instance().setSize(QSizeF(2880, 1800));
    QCOMPARE(field->currentBorder(), (AppTextField::Border{QColor(0xFF, 0x98, 0x25), 4.0, 1.0}));
    // The resting border does scale.
    field->clearFocus();
    QTRY_VERIFY(!field->isFocused());
    QCOMPARE(field->currentBorder().radius, 24.0);
}

void TestCommonControls::formShowsErrorsUnderTheFields() {
    QWidget form;
    auto *column = new QVBoxLayout(&form);
    auto *login = new AppTextField(QStringLiteral("Login"));
    auto *password = new AppTextField(QStringLiteral("Parol"));
    auto *free = new AppTextField(QStringLiteral("Telefon"));
    column->addWidget(login);
    column->addWidget(password);
    column->addWidget(free);
    int runs = 0;
    // Builds a validator with its own message. The message is captured by value, because the
    // returned function outlives this call; runs is shared by reference, to count the runs of both
    // validators.
    auto required = [&runs](const QString &message) {
        return [&runs, message](const QString &text) -> std::optional<QString> {
            ++runs;
            if (text.trimmed().isEmpty())
                return message;
            return std::nullopt;
        };
    };
    login->setValidator(required(QStringLiteral("Login kiriting")));
    password->setValidator(required(QStringLiteral("Parol kiriting")));
    form.resize(420, 400);
    form.show();
    const int restingHeight = login->height();
    QVERIFY(!login->errorLabel()->isVisible());

    AppForm validator(&form);
    // The form finds its fields under the widget it is given; the third has no validator, so it
    // passes and has no error.
    QCOMPARE(validator.fields().size(), 3);
    QVERIFY(!validator.validate());
    // Every validator ran, not only up to the first failure.
    QCOMPARE(runs, 2);
    QCOMPARE(login->errorText(), std::optional<QString>("Login kiriting"));
    QCOMPARE(password->errorText(), std::optional<QString>("Parol kiriting"));
    QVERIFY(!free->errorText());
    QVERIFY(login->errorLabel()->isVisible());
    QCOMPARE(login->errorLabel()->text(), QStringLiteral("Login kiriting"));
    QCOMPARE(login->errorLabel()->palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x20));
    // The error line makes the field need more height, which the column may give it only in a
    // later layout pass.
    QTRY_VERIFY(login->height() > restingHeight);
    // Under the box, not over it.
    QVERIFY(login->errorLabel()->geometry().top() > login->boxRect().bottom());
    QVERIFY(login->errorLabel()->geometry().bottom() < login->height());
    QVERIFY(!free->errorLabel()->isVisible());

    // The error stays while typing, until the next validation.
    login->setText(QStringLiteral("ali"));
    QVERIFY(login->errorText());
    password->setText(QStringLiteral("secret"));
    // Validating again replaces the old result: with both texts filled in the errors go, and the
    // field returns to its first height.
    QVERIFY(validator.validate());
    QVERIFY(!login->errorText());
    QVERIFY(!login->errorLabel()->isVisible());
    QTRY_COMPARE(login->height(), restingHeight);
}

void TestCommonControls::fieldOptionsReachTheEditor() {
    AppTextField field(QStringLiteral("Parol"));
    QCOMPARE(QFontInfo(field.controller()->font()).family(), QStringLiteral("Poppins"));
    QCOMPARE(field.controller()->echoMode(), QLineEdit::Normal);
    field.setObscureText(true);
    QCOMPARE(field.controller()->echoMode(), QLineEdit::Password);
    QVERIFY(field.controller()->inputMethodHints() & Qt::ImhHiddenText);
    field.setObscureText(false);
    QCOMPARE(field.controller()->echoMode(), QLineEdit::Normal);

    field.setKeyboardType(KeyboardType::phone);
    QVERIFY(field.controller()->inputMethodHints() & Qt::ImhDialableCharactersOnly);
    // The kind of keyboard never restricts what can be typed.
    QTest::keyClicks(field.controller(), "abc");
    QCOMPARE(field.text(), QStringLiteral("abc"));

    auto *eye = new QWidget;
    eye->setFixedSize(24, 24);
    field.setSuffixIcon(eye);
    field.resize(400, field.sizeHint().height());
    field.show();
    QCOMPARE(eye->parentWidget(), &field);
    // From left to right come the editor, the icon and the edge of the field, so long text does
    // not run under the icon.
    QVERIFY(eye->geometry().right() < field.width());
    QVERIFY(field.controller()->geometry().right() < eye->geometry().left());
    QCOMPARE(eye->size(), QSize(24, 24));
    // Both heights are even, so both centres round the same way: counted from the top of the box,
    // rows 16 to 39 of the icon and 0 to 55 of the box each give 27.
    QCOMPARE(eye->geometry().center().y() + 1, field.boxRect().center().y() + 1);
    QCOMPARE(field.boxRect().height(), 56);

    field.setEnabled(false);
    QVERIFY(!field.controller()->isEnabled());
    QTest::keyClicks(field.controller(), "d");
    QCOMPARE(field.text(), QStringLiteral("abc"));
    QVERIFY(field.currentBorder().color.alphaF() < 0.24f);
}

void TestCommonControls::closeButtonPopsTheDialog() {
    NavigatorHost host;
    host.show();
    auto *content = new QLabel(QStringLiteral("Salom"));
    // A QPointer becomes null when the dialog is deleted, which shows below that popping also
    // frees it.
    QPointer<AppDialog> dialog = new AppDialog(content);
    QVERIFY(showAppDialog(dialog));
    QCOMPARE(host.navigator->depth(), 2);
    QCOMPARE(host.navigator->top(), dialog.data());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QCOMPARE(host.navigator->depth(), 1);
    QCOMPARE(host.navigator->top(), host.page);
    // Deletion may wait for the event loop, so the queue is emptied before the pointer is checked.
    flushDeletes();
    QVERIFY(dialog.isNull());
}

void TestCommonControls::closeButtonSitsAtTheTopRight() {
    NavigatorHost host;
    host.show();
    auto *content = new QWidget;
    content->setFixedSize(420, 300);
    auto *dialog = new AppDialog(content);
    showAppDialog(dialog);
    const QRect panel = dialog->panel()->geometry();
    QCOMPARE(panel.size(), QSize(420, 300));
    QCOMPARE(panel.center(), dialog->rect().center());
    // The picture (24 x 24, centred in the button) is 5 h from the top and 5 w from the right.
    const QRect button = dialog->closeButton()->geometry();
    // For an even size center() lies one short of the true middle, hence the + 1; adding half the
    // picture, 12, gives its right edge, 5 from the panel's edge.
    QCOMPARE(button.center().x() + 1 + 12, panel.width() - 5);
    QCOMPARE(button.center().y() + 1 - 12, 5);
    QCOMPARE(dialog->panelRadius(), 18.0);

    // At twice the size the picture is 48 wide, so half is 24, and the distances of 5 become 10.
    ScreenUtil::instance().setSize(QSizeF(2880, 1800));
    QCOMPARE(dialog->panelRadius(), 36.0);
    const QRect scaled = dialog->closeButton()->geometry();
    QCOMPARE(scaled.center().x() + 1 + 24, dialog->panel()->width() - 10);
    QCOMPARE(scaled.center().y() + 1 - 24, 10);
}

void TestCommonControls::dialogFollowsTheTheme() {
    NavigatorHost host;
    auto *dialog = new AppDialog(new QLabel(QStringLiteral("Salom")));
    showAppDialog(dialog);
    QCOMPARE(dialog->panelColor(), QColor(Qt::white));
    // The dialog is open while the theme changes, so it has to recolour itself rather than read
    // the theme once.
    dusar::waitFor(myTheme().toggleTheme(ThemeMode::dark));
    QCOMPARE(dialog->panelColor(), QColor(0x24, 0x24, 0x24));
    // The close picture takes the titleMedium colour.
    const QImage image = dialog->closeButton()->grab().toImage();
    // One nearly opaque pixel of the colour is enough, since edges are blended. rgb() ignores
    // alpha, so alpha is tested apart: a faint pixel does not count.
    bool tinted = false;
    for (int y = 0; y < image.height() && !tinted; ++y)
        for (int x = 0; x < image.width() && !tinted; ++x)
            tinted = image.pixelColor(x, y).alpha() > 200 &&
                     image.pixelColor(x, y).rgb() == QColor(0xE0, 0xE0, 0xE0).rgb();
    QVERIFY(tinted);
}

void TestCommonControls::tallContentScrolls() {
    NavigatorHost host;
    host.show();
    auto *content = new QWidget;
    content->setMinimumSize(420, 2000);
    auto *dialog = new AppDialog(content);
    showAppDialog(dialog);
    // The content asks for 2000 in a window of 900, so part of it has to scroll; the range is
    // known after the layout pass.
    QTRY_VERIFY(dialog->scrollArea()->verticalScrollBar()->maximum() > 0);
    // The panel stays inside the window with room around it.
    QVERIFY(dialog->panel()->geometry().top() >= 24);
    QVERIFY(dialog->panel()->geometry().bottom() <= 900 - 24);
    QVERIFY(dialog->panel()->width() >= 420);
}

void TestCommonControls::panelFollowsItsContent() {
    NavigatorHost host;
    host.show();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *field = new AppTextField(QStringLiteral("Login"));
    field->setValidator([](const QString &) { return std::optional<QString>("Login kiriting"); });
    column->addWidget(field);
    content->setMinimumWidth(420);
    auto *dialog = new AppDialog(content);
    showAppDialog(dialog);
    QTRY_VERIFY(dialog->panel()->height() > 0);
    const int before = dialog->panel()->height();
    // A failed validation adds an error line under the field, and so makes the content taller
    // while the dialog is open.
    AppForm(content).validate();
    QTRY_VERIFY(dialog->panel()->height() > before);
    QCOMPARE(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);

    // Once placed, the panel stays put: placing it asks for no further layout passes.
    QTest::qWait(50);
    // Declared after the host, so it is destroyed first; Qt then drops it from the widgets it
    // watches.
    LayoutRequestCounter counter;
    for (QWidget *widget : dialog->panel()->findChildren<QWidget *>())
        widget->installEventFilter(&counter);
    // findChildren() returns the descendants without the panel itself, so the panel is added here.
    dialog->panel()->installEventFilter(&counter);
    // Placing that caused a new layout request would repeat through this wait and raise the count.
    QTest::qWait(200);
    QCOMPARE(counter.count, 0);
}

void TestCommonControls::barrierTapClosesOnlyDismissibleDialogs() {
    NavigatorHost host;
    host.show();
    auto *content = new QWidget;
    content->setFixedSize(420, 300);
    auto *dialog = new AppDialog(content);
    dialog->setBarrierDismissible(false);
    showAppDialog(dialog);
    // The point is in the corner, outside the centred 420 x 300 panel, so it hits the barrier.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(host.navigator->depth(), 2);
    // Escape presses the dialog's close button; a dialog without one stays open behind its barrier.
    dialog->setCancelButton(nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(host.navigator->depth(), 2);
    dialog->setCancelButton(dialog->closeButton());

    dialog->setBarrierDismissible(true);
    // A tap on the panel is not a tap on the barrier.
    QTest::mouseClick(dialog->panel(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(host.navigator->depth(), 2);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(host.navigator->depth(), 1);

    auto *second = new AppDialog(new QLabel(QStringLiteral("Salom")));
    showAppDialog(second);
    QTest::keyClick(second, Qt::Key_Escape);
    QCOMPARE(host.navigator->depth(), 1);
    // The close button is there behind a barrier that does not close: Escape presses it too.
    auto *guarded = new AppDialog(new QLabel(QStringLiteral("Salom")));
    guarded->setBarrierDismissible(false);
    showAppDialog(guarded);
    QTest::keyClick(guarded, Qt::Key_Escape);
    QCOMPARE(host.navigator->depth(), 1);

    // Escape typed into a field of the dialog reaches the dialog too.
    auto *field = new AppTextField(QStringLiteral("Login"));
    auto *third = new AppDialog(field);
    showAppDialog(third);
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    field->controller()->setFocus();
    QTRY_VERIFY(field->isFocused());
    // Sent to the editor that has the focus, so the field has to let Escape through to the dialog.
    QTest::keyClick(field->controller(), Qt::Key_Escape);
    QCOMPARE(host.navigator->depth(), 1);
}

void TestCommonControls::dialogWithoutNavigatorIsDeleted() {
    // With no navigator, nothing can take the dialog over, so showAppDialog() deletes it and
    // returns false. The pointer is null without flushDeletes(), so a caller must not use the
    // dialog after false.
    navigationService().navigationKey = nullptr;
    QPointer<AppDialog> dialog = new AppDialog(new QLabel(QStringLiteral("Salom")));
    QVERIFY(!showAppDialog(dialog));
    QVERIFY(dialog.isNull());
}

void TestCommonControls::pageSlidesInOverThePageBelow() {
    NavigatorHost host;
    host.show();
    auto *page = new QWidget;
    host.navigator->push(page, Navigator::Transition::slide);
    // It starts at the right edge, with the page it covers still in view.
    QVERIFY(page->x() > 0);
    // The page below is hidden only once it is fully covered, as the checks further down show;
    // hiding it at the start would leave an empty area beside the moving page.
    QVERIFY(host.page->isVisible());
    QCOMPARE(page->size(), host.navigator->size());
    QTRY_COMPARE(page->pos(), QPoint(0, 0));
    QTRY_VERIFY(!host.page->isVisible());
    QCOMPARE(page->geometry(), host.navigator->rect());
}

void TestCommonControls::pageClosedWhileSlidingLeavesThePageBelow() {
    NavigatorHost host;
    host.show();
    QPointer<QWidget> page = new QWidget;
    host.navigator->push(page, Navigator::Transition::slide);
    // Pops while the page is still moving: the page below was not hidden yet and has to stay as it
    // was.
    QVERIFY(host.navigator->pop());
    QVERIFY(host.page->isVisible());
    QCOMPARE(host.page->geometry(), host.navigator->rect());
    // Waits past the end of the slide, so that a finishing step left over from the closed page,
    // which could hide the page below, would have run.
    QTest::qWait(Navigator::kSlideMs + 100);
    QVERIFY(host.page->isVisible());
    QCOMPARE(host.navigator->top(), host.page);
}

void TestCommonControls::svgPictureFollowsItsLook_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<double>("ratio");
    QTest::newRow("orange") << QSize(28, 28) << QColor(0xFF, 0x87, 0x01) << 1.0;
    QTest::newRow("blue, the same size") << QSize(28, 28) << QColor(Qt::blue) << 1.0;
    QTest::newRow("blue, larger") << QSize(40, 40) << QColor(Qt::blue) << 1.0;
    // Differs from the second row only in the pixel ratio, so a cache keyed by size and tint alone
    // would give the wrong picture: 56 x 56 pixels are expected.
    QTest::newRow("blue, twice the pixels") << QSize(28, 28) << QColor(Qt::blue) << 2.0;
}

// Pictures are kept once drawn: a picture asked for again is the same, and one asked for in
// another tint, size or pixel ratio is drawn in that look, never the kept one.
void TestCommonControls::svgPictureFollowsItsLook() {
    QFETCH(QSize, size);
    QFETCH(QColor, tint);
    QFETCH(double, ratio);
    const QString asset = QStringLiteral("assets/svg/arrow-left2.svg");
    // Another look first, so that a cache keyed too loosely would hand it back.
    SvgIcon::render(asset, QSize(28, 28), QColor(Qt::red), 1.0);
    const QImage first = SvgIcon::render(asset, size, tint, ratio).toImage();
    const QImage again = SvgIcon::render(asset, size, tint, ratio).toImage();
    QCOMPARE(first.size(), size * ratio);
    QCOMPARE(again, first);
    int painted = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QColor pixel = first.pixelColor(x, y);
            // Only opaque pixels are compared: along the edges the colour is mixed with
            // transparency and can be rounded.
            if (pixel.alpha() == 255) {
                ++painted;
                QCOMPARE(pixel.rgb(), tint.rgb());
            }
        }
    // Without this an empty picture would pass, as the loop would compare nothing.
    QVERIFY(painted > 0);
}

namespace {
// The smallest rectangle holding every pixel drawn (not fully transparent) in picture, in
// logical pixels.
QRectF drawnArea(const QPixmap &picture) {
    const QImage image = picture.toImage();
    // The bounds start inside out, so the first drawn pixel sets all four, and right stays -1 when
    // there is none. Pixels with an alpha of 8 or less count as not drawn.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    const double ratio = picture.devicePixelRatio();
    // right and bottom are the last pixels drawn, hence the + 1: columns 2 to 5 at ratio 2 give a
    // left of 1 and a width of 2.
    return QRectF(left / ratio, top / ratio, (right - left + 1) / ratio,
                  (bottom - top + 1) / ratio);
}
} // namespace

void TestCommonControls::picturesKeepTheirProportions_data() {
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<double>("ratio");
    const QString partner = QStringLiteral("assets/images/logoTavrin.png");
    const QString logo = QStringLiteral("assets/svg/logo.svg");
    const QString ornament = QStringLiteral("assets/svg/muqaddima_container.svg");
    // The splash's 140 w x 140 h on a 1920 x 1080 window, and the other way round.
    QTest::newRow("round image, wide box") << partner << QSize(512, 512) << QSize(187, 168) << 1.0;
    QTest::newRow("round image, tall box") << partner << QSize(512, 512) << QSize(90, 160) << 1.0;
    QTest::newRow("round image, twice the pixels")
        << partner << QSize(512, 512) << QSize(187, 168) << 2.0;
    QTest::newRow("square drawing, wide box") << logo << QSize(512, 512) << QSize(560, 420) << 1.0;
    QTest::newRow("square drawing, tall box") << logo << QSize(512, 512) << QSize(200, 420) << 1.0;
    // Scaled to 120 x 30, with 45 free above and below; the next row gives 288 x 72 with 156 free
    // on each side.
    QTest::newRow("wide drawing, square box")
        << ornament << QSize(400, 100) << QSize(120, 120) << 1.0;
    QTest::newRow("wide drawing, wider box")
        << ornament << QSize(400, 100) << QSize(600, 72) << 1.0;
}

void TestCommonControls::picturesKeepTheirProportions() {
    // Drawn into a box of other proportions, a picture is as large as the box allows, centred,
    // and as it was drawn: what shows has the proportions it has in a box of its own.
    QFETCH(QString, asset);
    QFETCH(QSize, natural);
    QFETCH(QSize, box);
    QFETCH(double, ratio);
    // The picture may have empty margins of its own, so its drawn area at natural size is the
    // measure for the boxes.
    const QRectF own = drawnArea(SvgIcon::render(asset, natural, std::nullopt, 1.0));
    QVERIFY(!own.isEmpty());
    const QPixmap drawn = SvgIcon::render(asset, box, std::nullopt, ratio);
    QCOMPARE(drawn.size(), box * ratio);
    const QRectF area = drawnArea(drawn);
    QVERIFY2(!area.isEmpty(), "nothing drawn");

    // Where the picture goes: the largest rectangle of its proportions in the box, centred.
    const QSizeF fitted = QSizeF(natural).scaled(QSizeF(box), Qt::KeepAspectRatio);
    const QRectF expected((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2,
                          fitted.width(), fitted.height());
    const double scale = fitted.width() / natural.width();
    // The margins inside the picture shrink or grow with it, so the offset of the drawn area is
    // scaled too.
    const QRectF wanted(expected.x() + own.x() * scale, expected.y() + own.y() * scale,
                        own.width() * scale, own.height() * scale);
    // Smoothing and whole pixels can move an edge slightly; two logical pixels are allowed on each
    // side.
    const double slack = 2.0;
    auto describe = [](const QRectF &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(
        qAbs(area.left() - wanted.left()) <= slack && qAbs(area.top() - wanted.top()) <= slack &&
            qAbs(area.right() - wanted.right()) <= slack &&
            qAbs(area.bottom() - wanted.bottom()) <= slack,
        qPrintable(QStringLiteral("drawn at %1, wanted %2").arg(describe(area), describe(wanted))));
    QCOMPARE(SvgIcon::fittedRect(QSizeF(natural), QRectF(QPointF(0, 0), QSizeF(box))), expected);
    QCOMPARE(SvgIcon::naturalSize(asset), QSizeF(natural));
}

void TestCommonControls::roundedBoxRepaintsAPartAsTheWhole_data() {
    QTest::addColumn<QRect>("part");
    // The middle keeps away from the edges, so it is plain fill; the corner part includes a
    // rounded corner of radius 16.
    QTest::newRow("the middle") << QRect(60, 50, 120, 80);
    QTest::newRow("a band along the left edge") << QRect(0, 40, 90, 100);
    QTest::newRow("a band along the top edge") << QRect(40, 0, 200, 30);
    QTest::newRow("a corner") << QRect(0, 0, 50, 50);
    QTest::newRow("the whole box") << QRect(0, 0, 300, 200);
}

void TestCommonControls::roundedBoxRepaintsAPartAsTheWhole() {
    // A part repainted (behind a child that changed) shows exactly what painting the whole box
    // shows there, corners included.
    QFETCH(QRect, part);
    RoundedBox box(RoundedBox::Fill::surface, 16);
    box.resize(300, 200);
    QImage whole(box.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    // DrawWindowBackground is left out, so the pixels outside the rounded corners stay transparent
    // instead of taking the window colour.
    box.render(&whole, {}, QRegion(), QWidget::DrawChildren);
    // The whole box: rounded corners, filled inside.
    QCOMPARE(whole.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(whole.pixelColor(299, 199).alpha(), 0);
    QCOMPARE(whole.pixelColor(150, 100), box.color());
    // A copy that detaches when painted on, so whole keeps the reference picture.
    QImage repainted = whole;
    {
        QPainter clear(&repainted);
        // Source mode writes the transparent colour over the pixels; the default mode would blend
        // it and leave them as they were. The painter's block ends before render() paints on the
        // same image.
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(part, Qt::transparent);
    }
    // render() puts the top left of the region at the offset given, so this offset brings the part
    // back to its own place. For the middle part, an offset of (0, 0) would draw it 60 too far
    // left and 50 too high.
    box.render(&repainted, part.topLeft(), QRegion(part), QWidget::DrawChildren);
    // The whole image is compared, so drawing outside the part would fail too.
    QCOMPARE(repainted, whole);
}

DUSAR_TEST_MAIN(TestCommonControls, QApplication)
#include "test_common_controls.moc"
