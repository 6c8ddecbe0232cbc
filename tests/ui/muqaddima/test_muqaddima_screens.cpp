/*
 * Drives the introduction screens as a user would: the sections, the reviews, the page that
 * switches between these two, and the introduction of a single volume. A typical test writes its
 * data to a database, builds FreshBlocs, shows a widget and waits for its current view to change
 * while a machine reads. The screen size, theme, script and introduction data outlive a test, so
 * they are set again before each one. Where the order of views matters, a log of the view after
 * each state is compared, and not just the final view.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "muqaddima_ui_fixture.h"
#include "ui/widgets/widget_fixture.h"

#include "db/db_helper_desktop.h"
#include "ui/screens/muqaddima/book_muqaddima_screen.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/screens/muqaddima/muqaddima_screen.h"
#include "ui/screens/muqaddima/section_title.h"
#include "ui/screens/muqaddima/show_muqaddima_widget.h"
#include "ui/screens/muqaddima/show_taqriz_widget.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/language_switch.h"
#include "utils/interface_text.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <stdexcept>

using namespace muqaddima_ui_fixture;

namespace {
// Blue marks the selected title in the introduction and the reviews, orange the selected title in
// a volume's introduction, and grey the other titles in the light theme.
const QColor kBlue(0x00, 0x85, 0xFF);
const QColor kOrange(0xFF, 0x98, 0x25);
const QColor kGrey(0x77, 0x77, 0x77);

// Colours compare equal only if their alpha matches too, so an expected value built here checks
// the opacity as well as the white.
QColor whiteAt(double opacity) {
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    return white;
}

// A top-level window on the home screen's surface colour holding widget at the size of the
// home screen's page area.
template <typename Widget> std::unique_ptr<Widget> shown(QSize size = {1105, 820}) {
    // The surface colour is read once, from the theme in force at the call. The size is set before
    // the widget is shown, so that the first layout already has the width on which line breaks and
    // pane widths depend.
    auto widget = std::make_unique<Widget>();
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, myTheme().theme().surface);
    widget->setPalette(palette);
    widget->resize(size);
    widget->show();
    return widget;
}

QStringList titleTexts(const MuqaddimaPanes *panes) {
    QStringList out;
    for (int i = 0; i < panes->titleCount(); ++i)
        out << panes->title(i)->text();
    return out;
}

// The character format at the start of the text pane's first non-empty block.
QTextCharFormat firstTextFormat(QTextBrowser *pane) {
    // Blank blocks are passed over, because their format says nothing about the visible text.
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed().isEmpty())
            continue;
        QTextCursor cursor(block);
        // charFormat describes the character before the cursor, so the cursor steps past the first
        // character of the block.
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat();
    }
    // A pane without text gives an empty format, whose pixel size reads as 0, so the callers' size
    // checks fail instead of passing by accident.
    return {};
}

// Tracks which view a widget shows right after each state its machine emits.
template <typename Widget> struct ViewLog {
    // Build the log after the widget. Direct connections run in the order they were made, so a
    // connection the widget made earlier has already switched the view when this one records it.
    ViewLog(BlocBase *machine, Widget *widget) {
        _connection = QObject::connect(machine, &BlocBase::stateChanged, widget,
                                       [this, widget] { views.push_back(widget->currentView()); });
    }
    // The lambda holds a pointer to the log, while the widget may live longer than the log, so the
    // connection has to end here.
    ~ViewLog() { QObject::disconnect(_connection); }
    // A copy would share the connection while the lambda still filled the first log, and
    // destroying either one would stop the recording.
    ViewLog(const ViewLog &) = delete;
    ViewLog &operator=(const ViewLog &) = delete;
    std::vector<QWidget *> views;

private:
    QMetaObject::Connection _connection;
};
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the test of the same name, and init and cleanup run around each row.
class TestMuqaddimaScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void introductionShowsItsTextThenSpinnerThenSections_data();
    void introductionShowsItsTextThenSpinnerThenSections();
    void linesAndTextFollowTheTheme_data();
    void linesAndTextFollowTheTheme();
    void tappingTheThirdSectionSelectsItAndShowsItsTextFromTheTop();
    void titleListKeepsItsScrollPositionAcrossSelections();
    void scriptChangeRedrawsAndReadsAgain();
    void missingIntroductionDatabaseShowsHeaderOnly();
    void introductionErrorIsShownAsProduced();
    void reviewsListTwoUnnumberedTitlesFirstSelected();
    void reviewTitlesKeepTheirMarkup_data();
    void reviewTitlesKeepTheirMarkup();
    void reviewWithoutTitleOrTextShowsEmpty();
    void taqrizlarAndBackSwitchTheParts();
    void freshPageReturnsToTheIntroduction();
    void volumeIntroductionTitlesInTitleCase_data();
    void volumeIntroductionTitlesInTitleCase();
    void volumeIntroductionReadsTheOpenVolumeOnEachDrawing();
    void volumeIntroductionWithoutSections_data();
    void volumeIntroductionWithoutSections();
    void volumeIntroductionBackArrowClosesThePage();
    void screenshots();

private:
    std::unique_ptr<AssetsRoot> _assets;
    // Declared after _assets and therefore destroyed before it.
    std::unique_ptr<UiFixture> _ui;
    // One folder serves all the tests and is removed with the test object. Several tests use the
    // same file name in it, such as 236.db, so each writes its volume before opening it.
    QTemporaryDir _volumes;
};

// Both objects last for the whole run, so whatever a test changes in them stays until something
// sets it back.
void TestMuqaddimaScreens::initTestCase() {
    _assets = std::make_unique<AssetsRoot>();
    _ui = std::make_unique<UiFixture>();
}

// Runs before each data row too. Writing the introduction here undoes the work of a test that
// replaced or removed the database.
void TestMuqaddimaScreens::init() {
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    _ui->setTheme(ThemeMode::light);
    // Stored, so that the machines of each test start with it.
    _ui->setScript(Transliteration::latin);
    _assets->writeIntroduction(fiveSections(), twoReviews());
}

// Carries out the deletions still pending from the test before init prepares the next one.
void TestMuqaddimaScreens::cleanup() {
    flushDeletes();
}

void TestMuqaddimaScreens::introductionShowsItsTextThenSpinnerThenSections_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("latin") << Transliteration::latin << "Muqaddima yuklanmoqda"
                           << "1. Nashr haqida";
    QTest::newRow("cyrillic") << Transliteration::cyrillic << u"Муқаддима юкланмоқда"_qs
                              << u"1. Нашр ҳақида"_qs;
}

void TestMuqaddimaScreens::introductionShowsItsTextThenSpinnerThenSections() {
    QFETCH(Transliteration, script);
    QFETCH(QString, waiting);
    QFETCH(QString, firstTitle);
    FreshBlocs blocs;
    blocs.setScript(script);
    auto widget = shown<ShowMuqaddimaWidget>();
    // Checked without waiting: control has not yet returned to the event loop, so the read has not
    // reported a state and the waiting text is still on screen.
    QCOMPARE(widget->currentView(), widget->message());
    QCOMPARE(widget->message()->text(), waiting);
    QCOMPARE(widget->message()->alignment(), Qt::AlignCenter);

    // Connected before the event loop runs again, so both states of the first read are still to
    // come and the log catches the spinner and then the panel.
    ViewLog log(blocs.get<MuqaddimaBloc>(), widget.get());
    QTRY_COMPARE(log.views.size(), std::size_t(2));
    // The view that the widget switches to is the spinner's parent, not the spinner itself.
    QCOMPARE(log.views[0], widget->spinner()->parentWidget());
    QCOMPARE(log.views[1], widget->panel());

    MuqaddimaPanes *panes = widget->panes();
    QCOMPARE(panes->titleCount(), 5);
    QCOMPARE(panes->title(0)->text(), firstTitle);
    // A section without a title shows its number.
    QCOMPARE(panes->title(4)->text(), QString("5. "));
    // Nothing has been selected by the test, so index 0 is the starting selection.
    QCOMPARE(widget->selectedIndex(), 0);
    QVERIFY(panes->title(0)->isSelected());
    QCOMPARE(widget->heading()->text(), script == Transliteration::latin
                                            ? u"Dusar kalvora oʻquvchilariga"_qs
                                            : u"Дусар калвора ўқувчиларига"_qs);
    QCOMPARE(widget->heading()->font().pixelSize(), 24);
    QCOMPARE(widget->taqrizButton()->text(),
             script == Transliteration::latin ? QString("Taqrizlar") : u"Тақризлар"_qs);
    QCOMPARE(widget->taqrizButton()->font().pixelSize(), 16);
    QCOMPARE(widget->taqrizButton()->font().weight(), QFont::Medium);
    // The same colour as kBlue, in the lower-case form the style sheet uses; contains is
    // case-sensitive.
    QVERIFY(widget->taqrizButton()->styleSheet().contains("#0085ff"));
    // The panes stand in the proportion 3 : 8.
    const double ratio =
        double(panes->list()->parentWidget()->width()) / panes->textPane()->parentWidget()->width();
    // 3 / 8 is 0.375. Widths are whole pixels and cannot always divide exactly, so a ratio between
    // 0.355 and 0.395 passes.
    QVERIFY2(qAbs(ratio - 3.0 / 8.0) < 0.02, qPrintable(QString::number(ratio)));
    // The text of the first section is built from the word Биринчи with paragraph numbers from 1,
    // so the pane starts with "Birinchi 1:" in Latin script. This shows that the body is converted
    // as well as the titles.
    QVERIFY(panes->textPane()->toPlainText().startsWith(
        script == Transliteration::latin ? QString("Birinchi 1:") : u"Биринчи 1:"_qs));
}

void TestMuqaddimaScreens::linesAndTextFollowTheTheme_data() {
    QTest::addColumn<ThemeMode>("theme");
    QTest::addColumn<QColor>("other");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << ThemeMode::light << kGrey << QColor(0x24, 0x24, 0x24);
    // In the dark theme the unselected titles and the text share one colour; in the light theme
    // the titles are a lighter grey than the text.
    QTest::newRow("dark") << ThemeMode::dark << whiteAt(0.8) << whiteAt(0.8);
}

void TestMuqaddimaScreens::linesAndTextFollowTheTheme() {
    QFETCH(ThemeMode, theme);
    QFETCH(QColor, other);
    QFETCH(QColor, text);
    FreshBlocs blocs;
    auto widget = shown<ShowMuqaddimaWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    // In the dark row the theme changes while the panel is already on screen, so the checks below
    // cover a redraw and not just a first drawing. The redraw may pass through other views, hence
    // the second wait for the panel.
    _ui->setTheme(theme);
    QTRY_COMPARE(widget->currentView(), widget->panel());

    const MuqaddimaPanes *panes = widget->panes();
    const SectionTitle *selected = panes->title(0);
    QCOMPARE(selected->color(), kBlue);
    QCOMPARE(selected->textFont().pixelSize(), 17);
    QCOMPARE(selected->textFont().weight(), QFont::Medium);
    QCOMPARE(selected->textFont().family(), QString("Poppins"));
    // Starts at 1, because title 0 is selected and has its own colour, size and weight.
    for (int i = 1; i < panes->titleCount(); ++i) {
        QCOMPARE(panes->title(i)->color(), other);
        QCOMPARE(panes->title(i)->textFont().pixelSize(), 16);
        QCOMPARE(panes->title(i)->textFont().weight(), QFont::Normal);
    }
    const QTextCharFormat format = firstTextFormat(panes->textPane());
    QCOMPARE(format.foreground().color(), text);
    // A format that names no pixel size would give 0 here, so this also proves that the size is
    // set in the document itself.
    QCOMPARE(format.property(QTextFormat::FontPixelSize).toInt(), 18);
    QVERIFY(format.fontFamilies().toStringList().contains("Poppins"));
    QCOMPARE(panes->textPane()->document()->documentMargin(), 0.0);
}

void TestMuqaddimaScreens::tappingTheThirdSectionSelectsItAndShowsItsTextFromTheTop() {
    FreshBlocs blocs;
    auto widget = shown<ShowMuqaddimaWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    QScrollBar *textBar = widget->panes()->textPane()->verticalScrollBar();
    // The range of the bar depends on the layout of the text, which may follow the change of view.
    // It must be above 0, or the pane could not be scrolled away from the top and the final check
    // would prove nothing.
    QTRY_VERIFY(textBar->maximum() > 0);
    textBar->setValue(textBar->maximum());

    // Started after the first read has finished, so it holds just the states that the tap causes.
    ViewLog log(blocs.get<MuqaddimaBloc>(), widget.get());
    QTest::mouseClick(widget->panes()->title(2), Qt::LeftButton);
    // The selection moves within the click itself, ahead of the new read.
    QCOMPARE(widget->selectedIndex(), 2);
    // The tap draws the page anew, which reads the introduction again.
    QTRY_COMPARE(log.views.size(), std::size_t(2));
    QCOMPARE(log.views[0], widget->spinner()->parentWidget());
    QCOMPARE(log.views[1], widget->panel());

    const MuqaddimaPanes *panes = widget->panes();
    QVERIFY(panes->title(2)->isSelected());
    QCOMPARE(panes->title(2)->color(), kBlue);
    QCOMPARE(panes->title(2)->textFont().pixelSize(), 17);
    QVERIFY(!panes->title(0)->isSelected());
    QCOMPARE(panes->title(0)->color(), kGrey);
    QCOMPARE(panes->title(0)->textFont().pixelSize(), 16);
    QVERIFY2(panes->textPane()->toPlainText().startsWith("Uchinchi 1:"),
             qPrintable(panes->textPane()->toPlainText().left(40)));
    // The new text has to be scrollable as well; with a maximum of 0, a value of 0 would be the
    // only one possible.
    QVERIFY(textBar->maximum() > 0);
    QCOMPARE(textBar->value(), 0);
}

void TestMuqaddimaScreens::titleListKeepsItsScrollPositionAcrossSelections() {
    QList<Section> many;
    for (int i = 0; i < 60; ++i)
        many.append({u"Бўлим "_qs + QString::number(i + 1), longText(QString::number(i + 1), 20)});
    // Replaces the data from init. It has to be written before the widget is shown, because the
    // read starts then.
    _assets->writeIntroduction(many, {});
    FreshBlocs blocs;
    auto widget = shown<ShowMuqaddimaWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    QScrollBar *listBar = widget->panes()->list()->verticalScrollBar();
    // Sixty titles make the list much taller than its pane, which leaves room to scroll to 200.
    QTRY_VERIFY(listBar->maximum() > 200);
    listBar->setValue(200);
    QScrollBar *textBar = widget->panes()->textPane()->verticalScrollBar();
    textBar->setValue(textBar->maximum());

    // An entry that is on screen at that scroll position.
    SectionTitle *entry = widget->panes()->title(12);
    // The visible region is empty for an entry scrolled out of the list, so this confirms that a
    // user could tap the thirteenth title at this position.
    QVERIFY(entry->visibleRegion().boundingRect().height() > 0);
    ViewLog log(blocs.get<MuqaddimaBloc>(), widget.get());
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_COMPARE(log.views.size(), std::size_t(2));
    QCOMPARE(widget->selectedIndex(), 12);
    // The list keeps its place while the text returns to the top. Both bars were fetched before
    // the tap, so these checks also rely on the panes staying the same objects through the redraw.
    QCOMPARE(listBar->value(), 200);
    QCOMPARE(textBar->value(), 0);
}

void TestMuqaddimaScreens::scriptChangeRedrawsAndReadsAgain() {
    FreshBlocs blocs;
    blocs.setScript(Transliteration::latin);
    auto widget = shown<ShowMuqaddimaWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    {
        // Waits for both states of the read that the selection starts, and the scope then ends
        // this log. Otherwise those states could arrive late and be counted as the result of the
        // script change.
        ViewLog selection(blocs.get<MuqaddimaBloc>(), widget.get());
        widget->selectSection(1);
        QTRY_COMPARE(selection.views.size(), std::size_t(2));
    }
    QCOMPARE(widget->panes()->title(1)->text(), "2. Uch toʻplam");

    ViewLog log(blocs.get<MuqaddimaBloc>(), widget.get());
    blocs.setScript(Transliteration::cyrillic);
    // Drawn at once in the new script, then read again.
    QCOMPARE(widget->heading()->text(), u"Дусар калвора ўқувчиларига"_qs);
    QTRY_COMPARE(log.views.size(), std::size_t(2));
    // A second, unwanted read would add more states, so events run for another 20 ms and the count
    // must still be 2.
    QTest::qWait(20);
    QCOMPARE(log.views.size(), std::size_t(2));
    QCOMPARE(log.views[1], widget->panel());
    // The selection made before the change survives the redraw, so the title and the text below
    // are those of the second section.
    QCOMPARE(widget->selectedIndex(), 1);
    QCOMPARE(widget->heading()->text(), u"Дусар калвора ўқувчиларига"_qs);
    QCOMPARE(widget->taqrizButton()->text(), u"Тақризлар"_qs);
    QCOMPARE(widget->panes()->title(1)->text(), u"2. Уч тўплам"_qs);
    QVERIFY(widget->panes()->textPane()->toPlainText().startsWith(u"Иккинчи 1:"_qs));
}

void TestMuqaddimaScreens::missingIntroductionDatabaseShowsHeaderOnly() {
    // The widgets are built after the removal, so their first read already finds no database. init
    // writes it again for the next test.
    _assets->removeIntroduction();
    FreshBlocs blocs;
    // An announced message that never arrives fails the test, so this also proves that the error
    // is logged. One call covers one message, which is why the reviews below need their own.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    auto intro = shown<ShowMuqaddimaWidget>();
    // A missing database does not lead to an error text on screen: the panel comes up with its
    // heading and button, and just the panes stay hidden.
    QTRY_COMPARE(intro->currentView(), intro->panel());
    QVERIFY(intro->heading()->isVisible());
    QVERIFY(intro->taqrizButton()->isVisible());
    QVERIFY(!intro->panes()->isVisible());
    // The header stays at the top.
    QVERIFY(intro->heading()->mapTo(intro.get(), QPoint(0, 0)).y() < 100);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    auto reviews = shown<ShowTaqrizWidget>();
    QTRY_COMPARE(reviews->currentView(), reviews->panel());
    QVERIFY(reviews->backButton()->isVisible());
    QVERIFY(reviews->heading()->isVisible());
    QVERIFY(!reviews->panes()->isVisible());
}

void TestMuqaddimaScreens::introductionErrorIsShownAsProduced() {
    FreshBlocs blocs([] {
        return new MuqaddimaBloc([]() -> QCoro::Task<QList<Muqaddima>> {
            throw std::runtime_error("Ҳато: disk I/O error");
            // Never reached, but needed: co_return is what makes the lambda a coroutine, so the
            // exception is thrown inside the task and not at the plain call.
            co_return {};
        });
    });
    blocs.setScript(Transliteration::latin);
    QTest::ignoreMessage(QtDebugMsg, "Ҳато: disk I/O error");
    auto widget = shown<ShowMuqaddimaWidget>();
    // The message view also carries the waiting text, so this can pass at once. The wait for the
    // error's own words on the next line is what shows that the read has failed.
    QTRY_COMPARE(widget->currentView(), widget->message());
    // The script is Latin, yet the Cyrillic word stays as it was thrown: error texts are not
    // converted.
    QTRY_COMPARE(widget->message()->text(), u"Ҳато: disk I/O error"_qs);
    QCOMPARE(widget->message()->alignment(), Qt::AlignCenter);
}

void TestMuqaddimaScreens::reviewTitlesKeepTheirMarkup_data() {
    // Adds the columns dark and script that the test fetches.
    UiFixture::addLookRows();
}

void TestMuqaddimaScreens::reviewTitlesKeepTheirMarkup() {
    // A title's bold and italic words show as such in the list, at most two lines of it; what
    // the title names outside the program is not loaded.
    QFETCH(bool, dark);
    QFETCH(Transliteration, script);
    // A real picture outside the program's assets.
    QTemporaryDir folder;
    // The size of 20 by 20 is how the last check recognises this picture.
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(folder.filePath(QStringLiteral("outside.png"))));
    const QString outside =
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("outside.png"))).toString();
    FreshBlocs blocs([] { return new MuqaddimaBloc; },
                     [outside] {
                         // The address is captured by value at both levels, because the factory
                         // and the read are called later than this statement. The reviews come
                         // straight from this list, so the database from init plays no part in the
                         // test.
                         return new TaqrizBloc([outside]() -> QCoro::Task<QList<TaqrizModel>> {
                             co_return QList<TaqrizModel>{
                                 {u"تقريظ"_qs,
                                  u"<b>Профессор</b> <i>Абдурашид</i> Ҳалимовнинг <img src=\""_qs +
                                      outside +
                                      u"\"> филология фанлари бўйича ёзган узун ва батафсил "
                                      u"тақризи, икки қаторга сиғмайдиган"_qs,
                                  u"<p>матн</p>"_qs},
                                 {u"تقريظ"_qs, u"Қисқа <b>тақриз</b>"_qs, u"<p>матн</p>"_qs}};
                         });
                     });
    blocs.setScript(script);
    dusar::waitFor(myTheme().toggleTheme(dark ? ThemeMode::dark : ThemeMode::light));
    auto widget = shown<ShowTaqrizWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    const MuqaddimaPanes *panes = widget->panes();
    QCOMPARE(panes->titleCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const SectionTitle *title = panes->title(i);
        QTextDocument *document = title->document();
        QVERIFY2(document, "the title is drawn from its HTML");
        QVERIFY(qobject_cast<ContentDocument *>(document));
        // The bold word is bold, the italic one italic, the rest neither.
        const QString plain = document->toPlainText();
        const QString bold = i == 0 ? t(QStringLiteral("Профессор")) : t(QStringLiteral("тақриз"));
        const int at = int(plain.indexOf(bold));
        QVERIFY2(at >= 0, qPrintable(plain));
        QTextCursor cursor(document);
        // The cursor format belongs to the character before it, so at + 1 gives the format of the
        // word's first letter.
        cursor.setPosition(at + 1);
        QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        if (i == 0) {
            // If the word were missing, indexOf would return -1 and the cursor would stand at 0,
            // in the bold first word. The italic check would then fail, so a missing word cannot
            // go unnoticed.
            cursor.setPosition(int(plain.indexOf(t(QStringLiteral("Абдурашид")))) + 1);
            QVERIFY(cursor.charFormat().fontItalic());
            QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);
        }
        QVERIFY(title->shownLines().size() <= 2);
        // The text colour of the list's look where the markup names none.
        QCOMPARE(title->color(), i == 0 ? kBlue : (dark ? QColor(Qt::white) : kGrey));
    }
    QCOMPARE(panes->title(0)->shownLines().size(), 2);
    // The ellipsis shows that the title was cut and did not simply happen to fill two lines; the
    // short second title must not have one.
    QVERIFY(panes->title(0)->shownLines().last().endsWith(QChar(0x2026)));
    QVERIFY(!panes->title(1)->shownLines().last().endsWith(QChar(0x2026)));
    const QVariant picture =
        panes->title(0)->document()->resource(QTextDocument::ImageResource, QUrl(outside));
    // An image that is null has the size 0 by 0 and passes, as does a substitute of another size.
    // A result of 20 by 20 would mean that the outside file had been read.
    QVERIFY(qvariant_cast<QImage>(picture).size() != red.size());
    // The row name becomes part of the picture's name, with its spaces turned into underscores.
    UiFixture::screenshot(widget.get(), QStringLiteral("muqaddima_review_markup_") +
                                            QString::fromLatin1(QTest::currentDataTag())
                                                .replace(QLatin1Char(' '), QLatin1Char('_')));
    // A failed check returns from the test before this line; init then sets the light theme for
    // the next one.
    dusar::waitFor(myTheme().toggleTheme(ThemeMode::light));
}

void TestMuqaddimaScreens::reviewsListTwoUnnumberedTitlesFirstSelected() {
    FreshBlocs blocs;
    blocs.setScript(Transliteration::latin);
    auto widget = shown<ShowTaqrizWidget>();
    // Checked before the event loop runs, while the reviews are still unread.
    QCOMPARE(widget->currentView(), widget->message());
    QCOMPARE(widget->message()->text(), QString("Taqrizlar yuklanmoqda"));
    QTRY_COMPARE(widget->currentView(), widget->panel());

    const MuqaddimaPanes *panes = widget->panes();
    QCOMPARE(panes->titleCount(), 2);
    // Sections get a number in front of their title, reviews do not.
    QCOMPARE(panes->title(1)->text(), QString("Hadis ilmi mutaxassisining taqrizi"));
    // Rendered from HTML: no markup, no number.
    QVERIFY(panes->title(0)->text().startsWith("Filologiya fanlari doktori, professor Abdurashid"));
    QVERIFY(!panes->title(0)->text().contains('<'));
    QCOMPARE(widget->selectedIndex(), 0);
    QVERIFY(panes->title(0)->isSelected());
    QCOMPARE(panes->title(0)->color(), kBlue);
    QCOMPARE(panes->title(0)->textFont().pixelSize(), 17);
    QCOMPARE(panes->title(1)->color(), kGrey);
    QCOMPARE(panes->title(1)->textFont().pixelSize(), 16);
    // The long title is cut after two lines.
    const QStringList lines = panes->title(0)->shownLines();
    // The title asks for more room than two lines give, so the count is exactly 2 and the last
    // line ends in an ellipsis. The short title below has neither limit to meet.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(panes->title(1)->shownLines().size() <= 2);
    QVERIFY(!panes->title(1)->shownLines().last().endsWith(QChar(0x2026)));

    QCOMPARE(widget->backButton()->text(), QString("Ortga qaytish"));
    QCOMPARE(widget->backButton()->font().pixelSize(), 14);
    QVERIFY(widget->backButton()->styleSheet().contains("#ff9825"));
    QCOMPARE(widget->heading()->text(), QString("Taqrizlar"));
    QCOMPARE(widget->heading()->font().pixelSize(), 24);

    // The text pane: the title (20, weight 500) above the text (18).
    QTextBrowser *text = widget->panes()->textPane();
    QVERIFY(text->toPlainText().startsWith("Filologiya fanlari doktori"));
    QVERIFY(text->toPlainText().contains("Taqriz 1:"));
    // The review's title is the first text in the pane, so the first format found is that of the
    // title and not of the body.
    const QTextCharFormat title = firstTextFormat(text);
    QCOMPARE(title.property(QTextFormat::FontPixelSize).toInt(), 20);
    QCOMPARE(title.fontWeight(), 500);
    QCOMPARE(title.foreground().color(), QColor(0x24, 0x24, 0x24));

    QScrollBar *bar = text->verticalScrollBar();
    // Scrolling down first gives the return to the top something to undo after the second review
    // is chosen.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTest::mouseClick(widget->panes()->title(1), Qt::LeftButton);
    QCOMPARE(widget->selectedIndex(), 1);
    // The text is searched for anywhere in the pane, because the review's title stands above it.
    QTRY_VERIFY(text->toPlainText().contains(u"Qisqa taqriz."_qs));
    QVERIFY(panes->title(1)->isSelected());
    QCOMPARE(bar->value(), 0);
}

void TestMuqaddimaScreens::reviewWithoutTitleOrTextShowsEmpty() {
    // The first review lacks all three of its values, while the second is an ordinary one to
    // switch to.
    _assets->writeIntroduction(fiveSections(),
                               {{std::nullopt, std::nullopt, std::nullopt}, twoReviews()[1]});
    FreshBlocs blocs;
    blocs.setScript(Transliteration::latin);
    auto widget = shown<ShowTaqrizWidget>();
    QTRY_COMPARE(widget->currentView(), widget->panel());
    // A review without a title keeps its place as an empty entry, so the second review still has
    // index 1.
    QCOMPARE(titleTexts(widget->panes()),
             QStringList({QString(), QString("Hadis ilmi mutaxassisining taqrizi")}));
    // Trimmed, so that blank blocks left by an empty title and text do not count.
    QCOMPARE(widget->panes()->textPane()->toPlainText().trimmed(), QString());
    widget->selectReview(1);
    QTRY_VERIFY(widget->panes()->textPane()->toPlainText().contains("Qisqa taqriz."));
}

void TestMuqaddimaScreens::taqrizlarAndBackSwitchTheParts() {
    FreshBlocs blocs;
    auto screen = shown<MuqaddimaScreen>();
    QVERIFY(std::holds_alternative<ShowMuqaddimaState>(blocs.get<MuqaddimaTaqrizBloc>()->state()));
    // A QPointer turns null when its widget is deleted, which is how the test sees that the page
    // has dropped the old part.
    QPointer intro = qobject_cast<ShowMuqaddimaWidget *>(screen->content());
    QVERIFY(intro);
    QTRY_COMPARE(intro->currentView(), intro->panel());
    // Moves away from the first section, so that index 0 at the end proves a new start and not an
    // untouched selection.
    intro->selectSection(3);
    QTRY_COMPARE(intro->currentView(), intro->panel());

    QTest::mouseClick(intro->taqrizButton(), Qt::LeftButton);
    // The click is handled before mouseClick returns, so the state and the page's content can be
    // checked without waiting.
    QVERIFY(std::holds_alternative<ShowTaqrizState>(blocs.get<MuqaddimaTaqrizBloc>()->state()));
    QPointer reviews = qobject_cast<ShowTaqrizWidget *>(screen->content());
    QVERIFY(reviews);
    // The old part is still there while its own button's click is being handled, so its deletion
    // is waited for.
    QTRY_VERIFY(intro.isNull());
    QTRY_COMPARE(reviews->currentView(), reviews->panel());
    QCOMPARE(reviews->selectedIndex(), 0);
    reviews->selectReview(1);
    QTRY_COMPARE(reviews->currentView(), reviews->panel());

    QTest::mouseClick(reviews->backButton(), Qt::LeftButton);
    QPointer again = qobject_cast<ShowMuqaddimaWidget *>(screen->content());
    QVERIFY(again);
    QTRY_VERIFY(reviews.isNull());
    // The other part starts afresh.
    QCOMPARE(again->selectedIndex(), 0);
    QTRY_COMPARE(again->currentView(), again->panel());
    QVERIFY(again->panes()->title(0)->isSelected());
}

void TestMuqaddimaScreens::freshPageReturnsToTheIntroduction() {
    FreshBlocs blocs;
    auto screen = shown<MuqaddimaScreen>();
    auto *intro = qobject_cast<ShowMuqaddimaWidget *>(screen->content());
    QVERIFY(intro);
    QTRY_COMPARE(intro->currentView(), intro->panel());
    QTest::mouseClick(intro->taqrizButton(), Qt::LeftButton);
    QVERIFY(qobject_cast<ShowTaqrizWidget *>(screen->content()));

    // The page is left (another menu entry) and shown again.
    screen.reset();
    flushDeletes();
    // The machine belongs to the registry and not to the page, so it still stands at the reviews
    // after the page is gone. Building the new page is what sets it back to the introduction.
    QVERIFY(std::holds_alternative<ShowTaqrizState>(blocs.get<MuqaddimaTaqrizBloc>()->state()));
    screen = shown<MuqaddimaScreen>();
    QVERIFY(std::holds_alternative<ShowMuqaddimaState>(blocs.get<MuqaddimaTaqrizBloc>()->state()));
    auto *fresh = qobject_cast<ShowMuqaddimaWidget *>(screen->content());
    QVERIFY(fresh);
    // The machine kept its sections from the last visit and reads them again.
    QCOMPARE(fresh->currentView(), fresh->panel());
    ViewLog log(blocs.get<MuqaddimaBloc>(), fresh);
    // Two new states, loading and loaded, show that the sections kept by the machine do not spare
    // the page a read.
    QTRY_COMPARE(log.views.size(), std::size_t(2));
}

// The volume stores its titles in capitals. СЎЗ БОШИ is expected as "2. Soʻz boshi", with just the
// first letter large, and the third section, which has no title, is left with its number alone.
void TestMuqaddimaScreens::volumeIntroductionTitlesInTitleCase_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("latin") << Transliteration::latin
                           << QStringList({"1. Muqaddima", "2. Soʻz boshi", "3. "});
    QTest::newRow("cyrillic") << Transliteration::cyrillic
                              << QStringList({u"1. Муқаддима"_qs, u"2. Сўз боши"_qs, "3. "});
}

void TestMuqaddimaScreens::volumeIntroductionTitlesInTitleCase() {
    QFETCH(Transliteration, script);
    QFETCH(QStringList, titles);
    const QString path = _volumes.filePath("236.db");
    writeVolume(path, QList<Section>{{u"МУҚАДДИМА"_qs, longText(u"Жилд"_qs)},
                                     {u"СЎЗ БОШИ"_qs, u"<p>Сўз боши матни</p>"_qs},
                                     {std::nullopt, u"<p>Сарлавҳасиз</p>"_qs}});
    // Has to come before the page is shown, because the page reads whichever volume is open when
    // it is drawn.
    DbHelperDesktop::openVolumeFile(path);
    FreshBlocs blocs;
    blocs.setScript(script);
    auto screen = shown<BookMuqaddimaScreen>(QSize(1440, 900));
    // The read is made as the page is drawn.
    QCOMPARE(screen->currentView(), screen->panel());
    QCOMPARE(titleTexts(screen->panes()), titles);
    QCOMPARE(screen->title()->text(),
             script == Transliteration::latin ? QString("Muqaddima") : u"Муқаддима"_qs);
    QVERIFY(screen->languageSwitch()->isVisible());
    QVERIFY(screen->languageSwitch()->geometry().right() < screen->width() - 10);
    QVERIFY(screen->title()->geometry().left() > screen->backButton()->geometry().right());

    const MuqaddimaPanes *panes = screen->panes();
    // The selected title is orange here, while its size and weight are the same as in the
    // introduction to the whole work.
    QCOMPARE(panes->title(0)->color(), kOrange);
    QCOMPARE(panes->title(0)->textFont().pixelSize(), 17);
    QCOMPARE(panes->title(0)->textFont().weight(), QFont::Medium);
    QCOMPARE(panes->title(1)->color(), kGrey);
    QCOMPARE(panes->title(1)->textFont().pixelSize(), 16);

    ViewLog log(blocs.get<BookMuqaddimaBloc>(), screen.get());
    QTest::mouseClick(panes->title(1), Qt::LeftButton);
    QCOMPARE(screen->selectedIndex(), 1);
    // No wait is needed: this read finishes within the click, so the spinner and the panel are
    // both in the log when mouseClick returns.
    QCOMPARE(log.views.size(), std::size_t(2));
    QCOMPARE(log.views[0], screen->spinner()->parentWidget());
    QCOMPARE(log.views[1], screen->panel());
    QCOMPARE(panes->title(1)->color(), kOrange);
    QCOMPARE(panes->title(0)->color(), kGrey);
    QCOMPARE(panes->textPane()->toPlainText().trimmed(),
             script == Transliteration::latin ? QString("Soʻz boshi matni") : u"Сўз боши матни"_qs);
}

void TestMuqaddimaScreens::volumeIntroductionReadsTheOpenVolumeOnEachDrawing() {
    writeVolume(_volumes.filePath("365.db"), QList<Section>{{u"БИРИНЧИ"_qs, u"<p>а</p>"_qs},
                                                            {u"ИККИНЧИ"_qs, u"<p>б</p>"_qs},
                                                            {u"УЧИНЧИ"_qs, u"<p>в</p>"_qs}});
    // A single section, so that an index that was valid in the first volume is out of range in
    // this one.
    writeVolume(_volumes.filePath("366.db"), QList<Section>{{u"ЯГОНА"_qs, u"<p>г</p>"_qs}});
    DbHelperDesktop::openVolumeFile(_volumes.filePath("365.db"));
    FreshBlocs blocs;
    blocs.setScript(Transliteration::cyrillic);
    auto screen = shown<BookMuqaddimaScreen>(QSize(1440, 900));
    QCOMPARE(screen->panes()->titleCount(), 3);
    // Selects the last of three sections; the read is complete on return, so the text can be
    // compared at once.
    screen->selectSection(2);
    QCOMPARE(screen->panes()->textPane()->toPlainText().trimmed(), u"в"_qs);

    // Another volume became the open one meanwhile (the library reloading its index); the
    // next drawing reads that one, and a selection past its end falls back to the first.
    DbHelperDesktop::openVolumeFile(_volumes.filePath("366.db"));
    // The change of script is what makes the page draw again. The old selection 2 does not exist
    // in a list of one section, so the page goes to index 0 and shows "1. Yagona".
    blocs.setScript(Transliteration::latin);
    QCOMPARE(titleTexts(screen->panes()), QStringList({"1. Yagona"}));
    QCOMPARE(screen->selectedIndex(), 0);
    QCOMPARE(screen->panes()->textPane()->toPlainText().trimmed(), QString("g"));
}

void TestMuqaddimaScreens::volumeIntroductionWithoutSections_data() {
    QTest::addColumn<bool>("withTable");
    QTest::newRow("no introduction table") << false;
    QTest::newRow("empty introduction table") << true;
}

void TestMuqaddimaScreens::volumeIntroductionWithoutSections() {
    QFETCH(bool, withTable);
    const QString path = _volumes.filePath("500.db");
    // No value gives a volume without the introduction table; an empty list gives one whose table
    // has no rows.
    writeVolume(path, withTable ? std::optional(QList<Section>{}) : std::nullopt);
    DbHelperDesktop::openVolumeFile(path);
    QString failure;
    try {
        // Reads the volume directly first, to learn the error text that the screen must later
        // show. The test then does not depend on the exact wording of the database error.
        DbHelperDesktop::getBookMuqaddima();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Just the missing table is an error; an empty one is read without an exception.
    QCOMPARE(failure.isEmpty(), withTable);

    FreshBlocs blocs;
    blocs.setScript(Transliteration::latin);
    // Announced for the failing row alone, since an expected message that never comes would fail
    // the other row.
    if (!withTable)
        QTest::ignoreMessage(QtDebugMsg, failure.toUtf8().constData());
    auto screen = shown<BookMuqaddimaScreen>(QSize(1440, 900));
    // Both rows end in the message view, without a wait, because the read happens while the page
    // is drawn.
    QCOMPARE(screen->currentView(), screen->message());
    QCOMPARE(screen->message()->alignment(), Qt::AlignCenter);
    // The error's own text, unconverted; or our note that the volume has no introduction.
    QCOMPARE(screen->message()->text(),
             withTable ? QString("Ushbu jildda muqaddima keltirilmagan.") : failure);
}

void TestMuqaddimaScreens::volumeIntroductionBackArrowClosesThePage() {
    const QString path = _volumes.filePath("236.db");
    writeVolume(path, QList<Section>{{u"МУҚАДДИМА"_qs, u"<p>а</p>"_qs}});
    DbHelperDesktop::openVolumeFile(path);
    FreshBlocs blocs;
    NavigatorHost host;
    host.show();
    auto *screen = new BookMuqaddimaScreen;
    host.navigator->push(screen);
    // The host already holds one page of its own, so the pushed one makes 2, and the back arrow
    // must bring the depth down to 1.
    QCOMPARE(host.navigator->depth(), 2);
    // The pushed page may become visible a little later, and the click should reach a button that
    // is on screen.
    QTRY_VERIFY(screen->backButton()->isVisible());
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    QCOMPARE(host.navigator->depth(), 1);
}

void TestMuqaddimaScreens::screenshots() {
    // The pictures are wanted on request, so a normal run skips this test instead of failing it.
    if (qEnvironmentVariableIsEmpty("DUSAR_SCREENSHOT_DIR"))
        QSKIP("DUSAR_SCREENSHOT_DIR is not set");
    // Released first, because a plain assignment would build the new object while the old one
    // still existed.
    _assets.reset();
    _assets = std::make_unique<AssetsRoot>();
    // The shipped introduction database.
    QFile::remove(_assets->databasePath());
    // QFile::copy refuses to overwrite a file, which is why the database in place is removed just
    // before.
    QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("DUSAR_SOURCE_DIR")) +
                            "/assets/assets/kalvora.muqaddima.encrypted.db",
                        _assets->databasePath()));
    const QString volume = _volumes.filePath("236.db");
    writeVolume(
        volume,
        QList<Section>{{u"МУҚАДДИМА"_qs,
                        u"<p>Ушбу жилдга тўпламнинг биринчи китоблари киритилди. Ҳар бир ҳадис "
                        "араб тилидаги асл матни ва ўзбекча таржимаси билан берилган.</p>"_qs +
                            longText(u"Жилд"_qs, 40)},
                       {u"ТАРЖИМОНДАН"_qs, u"<p>Таржимада асл матнга яқинлик сақланди.</p>"_qs},
                       {u"ҚИСҚАРТМАЛАР"_qs, u"<p>Қисқартмалар рўйхати.</p>"_qs}});
    DbHelperDesktop::openVolumeFile(volume);

    for (ThemeMode theme : {ThemeMode::light, ThemeMode::dark}) {
        for (Transliteration script : {Transliteration::latin, Transliteration::cyrillic}) {
            const QString suffix =
                QString("%1_%2").arg(theme == ThemeMode::light ? "light" : "dark",
                                     script == Transliteration::latin ? "latin" : "cyrillic");
            // Set before the machines and pages are built, so that each page is drawn in this
            // theme from the start.
            _ui->setTheme(theme);
            // New machines for each of the four combinations, so no selection or chosen part
            // carries over from the picture before.
            FreshBlocs blocs;
            blocs.setScript(script);
            {
                auto page = shown<MuqaddimaScreen>();
                auto *intro = qobject_cast<ShowMuqaddimaWidget *>(page->content());
                QTRY_COMPARE(intro->currentView(), intro->panel());
                intro->selectSection(1);
                QTRY_COMPARE(intro->currentView(), intro->panel());
                UiFixture::screenshot(page.get(), "muqaddima_introduction_" + suffix);
                QTest::mouseClick(intro->taqrizButton(), Qt::LeftButton);
                // The page has already switched to the reviews when the click returns; just their
                // content still has to be waited for.
                auto *reviews = qobject_cast<ShowTaqrizWidget *>(page->content());
                QTRY_COMPARE(reviews->currentView(), reviews->panel());
                UiFixture::screenshot(page.get(), "muqaddima_reviews_" + suffix);
            }
            {
                auto screen = shown<BookMuqaddimaScreen>(QSize(1440, 900));
                // Unlike the page above, this one has its sections as soon as it is shown.
                QCOMPARE(screen->currentView(), screen->panel());
                UiFixture::screenshot(screen.get(), "muqaddima_volume_" + suffix);
            }
            // Both pages are gone by now, but blocs is still in scope, so what they left to delete
            // goes while the machines exist.
            flushDeletes();
        }
    }
}

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included below,
// after the class is defined.
DUSAR_TEST_MAIN(TestMuqaddimaScreens, QApplication)
#include "test_muqaddima_screens.moc"
