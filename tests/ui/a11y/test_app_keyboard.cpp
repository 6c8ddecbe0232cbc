#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/a11y/a11y_samples.h"
#include "ui/a11y/a11y_walk.h"
#include "ui/hadith/hadith_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "db/hive/hive_hadith.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/home/about_app_dialog.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/app_keyboard.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/focus_ring.h"
#include "utils/interface_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
using a11y_samples::volume;

HiveHadith indexed(std::int64_t id, const QString &uz) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, 236);
}

// What assistive tools call widget (its class when it has no name).
QString nameOf(QWidget *widget) {
    if (!widget)
        return QStringLiteral("<none>");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    const QString name = iface ? iface->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// Presses Tab count times from the focused widget and names where the focus went each time.
QStringList tabWalk(int count) {
    QStringList walk;
    for (int i = 0; i < count; ++i) {
        QWidget *from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab);
        // In a painted list, the row that has the focus.
        walk << a11y_walk::focusName();
    }
    return walk;
}
} // namespace

class TestAppKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void ctrlFFocusesTheVolumeSearch();
    void escapeClearsThenLeaves();
    void escapeAndCtrlFOnTheGlobalSearch();
    void altLeftGoesBackButNotFromTheFirstPage();
    void dialogsKeepTheirKeys();
    void keysOfOtherWindowsAreLeftAlone();
    void tabWalksTheHomeScreenInReadingOrder();
    void tabWalksBooksAndChaptersInReadingOrder();
    void focusRingForKeyboardOnly_data();
    void focusRingForKeyboardOnly();
    void typingInAFieldShowsOneFrame_data();
    void typingInAFieldShowsOneFrame();
    void focusPassedOnByHidingShowsNoRing_data();
    void focusPassedOnByHidingShowsNoRing();
    void screenshots_data();
    void screenshots();

private:
    BooksAndChapters *openVolume();

    std::unique_ptr<HadithFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
    std::unique_ptr<AppKeyboard> _keyboard;
};

void TestAppKeyboard::initTestCase() {
    _ui = std::make_unique<HadithFixture>();
    a11y::install();
    FocusRing::install();
    reading_fixture::writeVolume(reading_fixture::documents() + "/236.db");
}

void TestAppKeyboard::init() {
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _keyboard = std::make_unique<AppKeyboard>(_host->navigator);
    _host->show();
    QVERIFY(QTest::qWaitForWindowActive(&_host->window));
}

void TestAppKeyboard::cleanup() {
    _keyboard.reset();
    _host.reset();
    flushDeletes();
}

BooksAndChapters *TestAppKeyboard::openVolume() {
    auto *screen = new BooksAndChapters(volume());
    _host->navigator->push(screen);
    [&] { QTRY_VERIFY(screen->state().selectedKitaab().has_value()); }();
    return screen;
}

void TestAppKeyboard::ctrlFFocusesTheVolumeSearch() {
    BooksAndChapters *screen = openVolume();
    screen->kitaabList()->setFocus();
    QVERIFY(!screen->searchEdit()->hasFocus());
    QTest::keyClick(screen->kitaabList(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(screen->searchEdit()->hasFocus());
    QCOMPARE(_keyboard->currentSearchField(), screen->searchEdit());
    // Typed text after Ctrl+F replaces what the field held.
    QTest::keyClicks(screen->searchEdit(), "abc");
    screen->kitaabList()->setFocus();
    QTest::keyClick(screen->kitaabList(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(screen->searchEdit()->selectedText(), QStringLiteral("abc"));
    // A plain F is typed, not a shortcut.
    QTest::keyClick(screen->searchEdit(), Qt::Key_F);
    QCOMPARE(screen->searchEdit()->text(), QStringLiteral("f"));
}

void TestAppKeyboard::escapeClearsThenLeaves() {
    BooksAndChapters *screen = openVolume();
    QPointer<BooksAndChapters> guard(screen);
    const int allKitaabs = screen->kitaabList()->rows().size();
    screen->searchEdit()->setFocus();
    QTest::keyClicks(screen->searchEdit(), "zzzz");
    QTRY_VERIFY(screen->kitaabList()->rows().size() < allKitaabs);
    QCOMPARE(_host->navigator->depth(), 2);

    // First Esc: the search is cleared as the clear button does, the page stays.
    QTest::keyClick(screen->searchEdit(), Qt::Key_Escape);
    QCOMPARE(screen->searchEdit()->text(), QString());
    QTRY_COMPARE(screen->kitaabList()->rows().size(), allKitaabs);
    QCOMPARE(_host->navigator->depth(), 2);
    QCOMPARE(_host->navigator->top(), screen);

    // Second Esc: the page is left as by its back button.
    QTest::keyClick(screen->searchEdit(), Qt::Key_Escape);
    QCOMPARE(_host->navigator->depth(), 1);
    QCOMPARE(_host->navigator->top(), _host->page);
    flushDeletes();
    QVERIFY(guard.isNull());

    // On the first page Esc does nothing.
    _host->page->setFocus();
    QTest::keyClick(_host->page, Qt::Key_Escape);
    QCOMPARE(_host->navigator->depth(), 1);
}

void TestAppKeyboard::escapeAndCtrlFOnTheGlobalSearch() {
    auto *page =
        new GlobalSearchPage({indexed(1, QStringLiteral("<p>Намоз динининг устунидир.</p>")),
                              indexed(2, QStringLiteral("<p>Рўза қалқондир.</p>"))},
                             {}, {});
    _host->navigator->push(page);
    page->resultList()->setFocus();
    QTest::keyClick(page->resultList(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(page->queryField()->hasFocus());
    QTest::keyClicks(page->queryField(), "ustun");
    QTRY_COMPARE(page->resultList()->count(), 1);
    QVERIFY(page->clearButton()->isVisible());

    QTest::keyClick(page->queryField(), Qt::Key_Escape);
    QCOMPARE(page->queryField()->text(), QString());
    QVERIFY(!page->clearButton()->isVisible());
    QCOMPARE(_host->navigator->top(), page);

    QTest::keyClick(page->queryField(), Qt::Key_Escape);
    QCOMPARE(_host->navigator->top(), _host->page);
}

void TestAppKeyboard::altLeftGoesBackButNotFromTheFirstPage() {
    // The home screen is the first page: Alt+Left does nothing there.
    auto *home = new HomeScreen;
    _host->navigator->pushAndRemoveAll(home);
    flushDeletes();
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(_host->navigator->depth(), 1);
    QCOMPARE(_host->navigator->top(), home);

    // From a pushed page it goes back, even while the focus is in the search field.
    BooksAndChapters *screen = openVolume();
    screen->searchEdit()->setFocus();
    QTest::keyClicks(screen->searchEdit(), "abc");
    QTest::keyClick(screen->searchEdit(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(_host->navigator->depth(), 1);
    QCOMPARE(_host->navigator->top(), home);

    // A held key leaves one page, not every page.
    auto *second = new QWidget;
    auto *third = new QWidget;
    _host->navigator->push(second);
    _host->navigator->push(third);
    third->setFocus();
    QTest::keyClick(third, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(_host->navigator->top(), second);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier, QString(), true);
    QApplication::sendEvent(second, &repeated);
    QCOMPARE(_host->navigator->top(), second);
}

void TestAppKeyboard::dialogsKeepTheirKeys() {
    BooksAndChapters *screen = openVolume();
    auto *about = new AboutAppDialog(QStringLiteral("2.0.0"));
    _host->navigator->showDialog(about);
    about->setFocus();
    // With a dialog on top the page's keys do nothing.
    QTest::keyClick(about, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(about, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(_host->navigator->depth(), 3);
    QVERIFY(!screen->searchEdit()->hasFocus());
    QCOMPARE(_keyboard->currentSearchField(), nullptr);
    // The dialog's close button runs from the keyboard.
    QAbstractButton *none = nullptr;
    Q_UNUSED(none);
    QWidget *close = nullptr;
    for (QWidget *child : about->findChildren<QWidget *>())
        if (nameOf(child) == "Yopish")
            close = child;
    QVERIFY(close);
    QCOMPARE(close->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(close, Qt::Key_Return);
    QCOMPARE(_host->navigator->depth(), 2);
    QCOMPARE(_host->navigator->top(), screen);
}

void TestAppKeyboard::keysOfOtherWindowsAreLeftAlone() {
    BooksAndChapters *screen = openVolume();
    QWidget other;
    auto *field = new QLineEdit(&other);
    other.show();
    field->setText("x");
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(_host->navigator->top(), screen);
    QCOMPARE(field->text(), QStringLiteral("x"));
}

void TestAppKeyboard::tabWalksTheHomeScreenInReadingOrder() {
    auto *home = new HomeScreen;
    _host->navigator->pushAndRemoveAll(home);
    flushDeletes();
    QWidget *first = home->findChildren<QWidget *>().first();
    Q_UNUSED(first);
    // From the first menu entry: the entries top to bottom, About, then the app bar left to right.
    QWidget *start = nullptr;
    for (QWidget *widget : home->findChildren<QWidget *>())
        if (nameOf(widget) == "Kitoblar" && (widget->focusPolicy() & Qt::TabFocus))
            start = widget;
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    // The app bar's search button shows once the register of downloads has been read; it sits
    // between About and the theme switch then.
    QStringList walk = tabWalk(9);
    if (walk.contains("Qidirish"))
        QCOMPARE(walk.indexOf("Qidirish"), walk.indexOf("Dastur haqida") + 1);
    walk.removeAll("Qidirish");
    const QStringList expected{"Dusar kalvora o‘quvchilariga",
                               "Xatcho‘p",
                               "Roviylar",
                               "Dastur haqida",
                               "Mavzu: Kun",
                               "Yozuv: Lotin",
                               "Kirish"};
    QVERIFY2(walk.mid(0, expected.size()) == expected, qPrintable(walk.join(" → ")));
    // Then into the page (the library), never back to the menu.
    QVERIFY2(walk.size() > expected.size(), qPrintable(walk.join(" → ")));
    const QString intoPage = walk.at(expected.size());
    QVERIFY2(!expected.contains(intoPage) && intoPage != "Kitoblar", qPrintable(walk.join(" → ")));
}

void TestAppKeyboard::tabWalksBooksAndChaptersInReadingOrder() {
    BooksAndChapters *screen = openVolume();
    screen->searchEdit()->setFocus();
    QTest::keyClicks(screen->searchEdit(), "a");
    QWidget *back = screen->findChild<QWidget *>("backButton");
    QVERIFY(back);
    back->setFocus(Qt::TabFocusReason);
    // Left pane top to bottom (search, its clear button, the hadith-number field beside them,
    // the banner, each kitaab row), then the right pane (its switches, then each baab).
    QStringList kitaabs;
    for (int row = 0; row < screen->kitaabList()->rows().size(); ++row)
        kitaabs << a11y_walk::rowName(screen->kitaabList(), row);
    QVERIFY(!kitaabs.isEmpty());
    QStringList baabs;
    QAccessibleInterface *right = QAccessible::queryAccessibleInterface(screen->babView());
    for (int item = 0; item < right->childCount(); ++item)
        if (right->child(item)->state().focusable)
            baabs << right->child(item)->text(QAccessible::Name);
    QVERIFY(!baabs.isEmpty());
    const QStringList expected = QStringList{"Qidirish", "Tozalash", "Hadis raqami", "Muqaddima"} +
                                 kitaabs + QStringList{"Yozuv: Lotin", "Matn o‘lchami"} + baabs;
    const QStringList walk = tabWalk(int(expected.size()));
    QCOMPARE(walk, expected);
}

void TestAppKeyboard::focusRingForKeyboardOnly_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestAppKeyboard::focusRingForKeyboardOnly() {
    QFETCH(bool, dark);
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    BooksAndChapters *screen = openVolume();
    QWidget *back = screen->findChild<QWidget *>("backButton");
    back->setFocus(Qt::TabFocusReason);
    FocusRing *ring = FocusRing::instance();
    QVERIFY(ring);

    // Tab to the search field: the ring goes around the whole search box.
    QTest::keyClick(back, Qt::Key_Tab);
    QVERIFY(screen->searchEdit()->hasFocus());
    QWidget *box = screen->searchEdit()->parentWidget();
    QCOMPARE(ring->target(), box);
    QWidget *shown = ring->ring();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(shown->geometry().contains(box->geometry()));
    // Drawn in the accent colour, at its edge, over whatever the theme paints below.
    const QImage image = shown->grab().toImage();
    const QColor edge = image.pixelColor(image.width() / 2, FocusRing::kWidth / 2);
    QVERIFY2(qAbs(edge.red() - 0xFF) < 8 && qAbs(edge.green() - 0x98) < 24 && edge.blue() < 80,
             qPrintable(edge.name()));
    UiFixture::screenshot(&_host->window,
                          QStringLiteral("focus_ring_search_%1").arg(dark ? "dark" : "light"));

    // Tab on: the ring follows to the clear button.
    QTest::keyClicks(screen->searchEdit(), "a");
    QTest::keyClick(screen->searchEdit(), Qt::Key_Tab);
    QCOMPARE(ring->target(), static_cast<QWidget *>(screen->clearButton()));

    // A click hides it, and a focus that comes from a click shows none.
    QTest::mouseClick(screen->searchEdit(), Qt::LeftButton);
    QVERIFY(!ring->ring());
    QVERIFY(!ring->keyboardMode());
    // Back to the keyboard: Ctrl+F shows it again around the field.
    QTest::keyClick(screen->searchEdit(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(screen->searchEdit(), Qt::Key_Tab);
    QVERIFY(ring->ring());
}

namespace {
// Whether the focus ring shows anywhere inside widget (or around it).
bool ringInside(QWidget *widget) {
    const FocusRing *ring = FocusRing::instance();
    QWidget *target = ring->target();
    return ring->ring() && target && (target == widget || widget->isAncestorOf(target));
}

bool isOrange(const QColor &colour) {
    return qAbs(colour.red() - 0xFF) < 12 && qAbs(colour.green() - 0x98) < 30 && colour.blue() < 90;
}
} // namespace

void TestAppKeyboard::typingInAFieldShowsOneFrame_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("byTab");
    for (const bool dark : {false, true}) {
        QTest::newRow(dark ? "dark, clicked into" : "light, clicked into") << dark << false;
        QTest::newRow(dark ? "dark, tabbed into" : "light, tabbed into") << dark << true;
    }
}

void TestAppKeyboard::typingInAFieldShowsOneFrame() {
    // A form field draws its own orange outline while it has the focus: no ring inside it, after
    // a click or after Tab, while the reader types. Clicked into, the writing shows no ring
    // anywhere; the keyboard's ring comes with moving, not with writing.
    QFETCH(bool, dark);
    QFETCH(bool, byTab);
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, myTheme().theme().scaffoldBackground);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    auto *before = new QPushButton(QStringLiteral("Oldingi"), page);
    auto *field = new AppTextField(QStringLiteral("Login"), page);
    column->addWidget(before);
    column->addWidget(field);
    column->addStretch(1);
    _host->navigator->push(page);
    QTRY_VERIFY(field->isVisible());
    QTest::mouseClick(before, Qt::LeftButton);
    QVERIFY(!FocusRing::instance()->keyboardMode());
    if (byTab) {
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(FocusRing::instance()->keyboardMode());
    } else {
        QTest::mouseClick(field->controller(), Qt::LeftButton);
    }
    QTRY_VERIFY(field->controller()->hasFocus());
    QTest::keyClicks(field->controller(), "ali");
    QCOMPARE(field->controller()->text(), QStringLiteral("ali"));
    QVERIFY(!ringInside(field));
    QCOMPARE(FocusRing::instance()->keyboardMode(), byTab);
    QVERIFY(!FocusRing::instance()->ring() || byTab);
    // The label has floated to the outline.
    if (auto *floating = field->findChild<QVariantAnimation *>())
        QTRY_COMPARE(floating->state(), QAbstractAnimation::Stopped);
    UiFixture::screenshot(&_host->window,
                          QStringLiteral("focus_field_typing_%1_%2")
                              .arg(dark ? "dark" : "light", byTab ? "tab" : "click"));

    // The search field of a volume: clicked into and written in, no ring; tabbed into, the ring
    // goes round its outline and the outline itself stays grey, so that one orange frame shows.
    BooksAndChapters *screen = openVolume();
    QTest::mouseClick(screen->searchEdit(), Qt::LeftButton);
    QTest::keyClicks(screen->searchEdit(), "sabr");
    QVERIFY(!FocusRing::instance()->ring());
    QWidget *box = screen->searchEdit()->parentWidget();
    QVERIFY(isOrange(box->grab().toImage().pixelColor(0, box->height() / 2)));
    QWidget *back = screen->findChild<QWidget *>("backButton");
    back->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(back, Qt::Key_Tab);
    QVERIFY(screen->searchEdit()->hasFocus());
    QCOMPARE(FocusRing::instance()->target(), box);
    QTest::keyClicks(screen->searchEdit(), "x");
    QCOMPARE(FocusRing::instance()->target(), box);
    const QColor edge = box->grab().toImage().pixelColor(0, box->height() / 2);
    QVERIFY2(!isOrange(edge), qPrintable(edge.name()));
    UiFixture::screenshot(&_host->window,
                          QStringLiteral("focus_search_typing_%1").arg(dark ? "dark" : "light"));
}

void TestAppKeyboard::focusPassedOnByHidingShowsNoRing_data() {
    QTest::addColumn<bool>("dialog");
    QTest::newRow("the focused button is hidden") << false;
    QTest::newRow("a dialog closed with the mouse") << true;
}

void TestAppKeyboard::focusPassedOnByHidingShowsNoRing() {
    // Used with the mouse only: when the focused control goes away (a tile's button once its
    // volume is deleted, a dialog closed by its close button), Qt hands the focus to the next
    // control as Tab would. No key was pressed: no ring.
    QFETCH(bool, dialog);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *pressed = new QPushButton(QStringLiteral("O‘chirish"), page);
    auto *teaser = new QPushButton(QStringLiteral("Batafsil"), page);
    auto *grid = new QScrollArea(page);
    grid->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(pressed);
    column->addWidget(teaser);
    column->addWidget(grid, 1);
    _host->navigator->push(page);
    QTRY_VERIFY(pressed->isVisible());
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), pressed);
    QVERIFY(!FocusRing::instance()->keyboardMode());
    if (dialog) {
        auto *content = new QWidget;
        content->setMinimumSize(300, 200);
        auto *shown = new AppDialog(content);
        QVERIFY(showAppDialog(shown));
        QTRY_VERIFY(shown->isVisible());
        // The button that opened it is gone when the dialog closes.
        pressed->hide();
        QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_host->navigator->top(), page);
    } else {
        pressed->hide();
    }
    QVERIFY(QApplication::focusWidget() != pressed);
    QVERIFY(!FocusRing::instance()->keyboardMode());
    QVERIFY(!FocusRing::instance()->ring());
    // Tab afterwards shows it, as ever.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_Tab);
    QVERIFY(FocusRing::instance()->ring());
}

void TestAppKeyboard::screenshots_data() {
    UiFixture::addLookRows();
}

void TestAppKeyboard::screenshots() {
    // The ring on a menu entry, on an app-bar switch, on the search field, on the banner and on
    // a button of the right pane; then the About dialog with its shortcuts.
    const QString suffix = _ui->applyLook();
    auto *home = new HomeScreen;
    _host->navigator->pushAndRemoveAll(home);
    flushDeletes();
    QWidget *entry = nullptr;
    for (QWidget *widget : home->findChildren<QWidget *>())
        if (nameOf(widget) == t(QStringLiteral("Xatcho‘p")) &&
            (widget->focusPolicy() & Qt::TabFocus))
            entry = widget;
    QVERIFY(entry);
    entry->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(FocusRing::instance()->ring());
    // Laid out as the reader sees it before a key is pressed.
    QTest::qWait(100);
    UiFixture::screenshot(&_host->window, "focus_ring_menu_" + suffix);
    QTest::keyClick(entry, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    UiFixture::screenshot(&_host->window, "focus_ring_app_bar_" + suffix);

    BooksAndChapters *screen = openVolume();
    QWidget *back = screen->findChild<QWidget *>("backButton");
    back->setFocus(Qt::TabFocusReason);
    UiFixture::screenshot(&_host->window, "focus_ring_back_" + suffix);
    QTest::keyClick(back, Qt::Key_Tab);
    UiFixture::screenshot(&_host->window, "focus_ring_search_" + suffix);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    UiFixture::screenshot(&_host->window, "focus_ring_banner_" + suffix);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    UiFixture::screenshot(&_host->window, "focus_ring_right_pane_" + suffix);

    auto *about = new AboutAppDialog(QStringLiteral("2.0.0"));
    _host->navigator->showDialog(about);
    QWidget *close = nullptr;
    for (QWidget *child : about->findChildren<QWidget *>())
        if (nameOf(child) == t(QStringLiteral("Yopish")))
            close = child;
    QVERIFY(close);
    close->setFocus(Qt::TabFocusReason);
    QTest::qWait(100);
    // The whole panel fits the window, shortcuts included.
    QVERIFY(about->panel()->height() < _host->window.height() - 24);
    QVERIFY(about->panel()->layout()->totalHeightForWidth(about->panel()->width()) <=
            about->panel()->height());
    UiFixture::screenshot(&_host->window, "about_shortcuts_" + suffix);
}

DUSAR_TEST_MAIN(TestAppKeyboard, QApplication)
#include "test_app_keyboard.moc"
