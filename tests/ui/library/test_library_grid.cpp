// The library grid under load and after page switches, the tile texts cut to their room, the
// description dialog that scrolls, and the wheel gesture past the top, against a loopback fake
// of the catalogue (run inside scripts/session: the tiles read the token from the secret store).
#include "../../unit/library/library_test_support.h"
#include "../../unit/network/scripted_server.h"
#include "../widgets/widget_fixture.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "blocs/books/books_bloc.h"
#include "blocs/download/download_bloc.h"
#include "core/wait_for.h"
#include "data/models/media_list.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "startup.h"
#include "ui/screens/books/book_cover.h"
#include "ui/screens/books/book_description_dialog.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books/cover_cache.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/dialog_route.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace library_test;

namespace {
constexpr int kWait = 30000;

// A description whose first sentence takes many lines of a tile.
const QString kLongSentence = QStringLiteral(
    "Ushbu jild to‘plamning eng katta qismini o‘z ichiga oladi va unda iymon, ilm, tahorat, "
    "namoz, zakot, ro‘za, haj, savdo, nikoh, meros, odob va boshqa ko‘plab mavzulardagi "
    "hadislar ravshan tarjima, izohlar va manbalar bilan birga jamlangan bo‘lib, o‘quvchi "
    "ularni bob va kitoblar bo‘yicha oson topadi. Ikkinchi jumla.");
// A description without a full stop.
const QString kNoStop = QStringLiteral(
    "Jildda hadislar kitob va boblar tartibida berilgan har bir hadisning arabcha matni "
    "o‘zbekcha tarjimasi izohi va roviylar zanjiri bilan birga keltirilgan hamda oxirida "
    "mavzular ko‘rsatkichi va atamalar lug‘ati ilova qilingan bo‘lib ular izlashni osonlashtiradi");
const QString kLongTitle = QStringLiteral(
    "Sahihul Sarvona: hadislar to‘plamining to‘liq nashri, tarjimasi va sharhi bilan birinchi "
    "jild");

QString longDescription() {
    QString text;
    for (int i = 1; i <= 80; ++i)
        text +=
            QStringLiteral("%1-jumla: hadislar to‘plamining tarixi va tarjimasi haqida. ").arg(i);
    return text + QStringLiteral("Oxirgi jumla.");
}

BookPayload volume(std::int64_t id, const QString &title, const QString &description,
                   const QString &image = {}) {
    BookPayload book = library_test::book(id, title);
    book.description = description;
    book.image = image;
    return book;
}

QByteArray catalogueReply(const QList<BookPayload> &books) {
    MediaList list;
    list.success = true;
    list.payload = books;
    return list.toJsonText();
}

void wheel(QWidget *viewport, int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    const QPointF at(viewport->width() / 2.0, 10);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(viewport, &event);
}

// Whether label shows all of its text in the room it has.
bool showsWhole(QLabel *label) {
    return label->heightForWidth(label->width()) <= label->height();
}
} // namespace

class TestLibraryGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedServer> _catalogue;
    // Takes every request and never answers: the covers asked of it stay on their way.
    std::unique_ptr<ScriptedServer> _silent;
    std::unique_ptr<UiFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
    int _caches = 0;

    DownloadBloc *downloads() { return _ui->registry().get<DownloadBloc>(); }

    // A catalogue machine over a cache of its own holding books.
    std::unique_ptr<BooksBloc> blocWithCache(const QList<BookPayload> &books) {
        auto cache = dusar::waitFor(
            AppDatabase::openAt(documents() + QStringLiteral("/grid-cache-%1.db").arg(++_caches)));
        dusar::waitFor(cache->bookDao().replaceAllBooks(books));
        return std::make_unique<BooksBloc>(cache,
                                           std::make_shared<MainRepository>(Singleton::instance()));
    }

    int catalogueRequests() const {
        int count = 0;
        for (const QByteArray &request : _catalogue->requests())
            if (request.startsWith("GET ") && request.contains("/kalvora"))
                ++count;
        return count;
    }

    // Every tile has the size of its cell in the grid's view, and a real one.
    static void checkTileGeometry(BooksScreen *screen) {
        const int width = screen->scrollArea()->viewport()->width();
        QVERIFY2(width > 400, qPrintable(QString::number(width)));
        QVERIFY(!screen->tiles().isEmpty());
        const int top = screen->scrollArea()->verticalScrollBar()->value();
        for (BookItem *tile : screen->tiles()) {
            qsizetype index = -1;
            for (qsizetype i = 0; i < screen->shownBooks().size() && index < 0; ++i)
                if (screen->shownBooks()[i].id == tile->payload().id)
                    index = i;
            QCOMPARE(tile->geometry(), LibraryGrid::cell(int(index), width).translated(0, -top));
            QVERIFY(tile->isVisible());
        }
    }

private Q_SLOTS:
    void initTestCase() {
        _catalogue = std::make_unique<ScriptedServer>();
        _silent = std::make_unique<ScriptedServer>();
        _silent->setScript({{}, false});
        QList<BookPayload> books;
        for (int id = 1; id <= 7; ++id)
            books << volume(9000 + id, QStringLiteral("Jild %1").arg(id),
                            QStringLiteral("Tavsif. Yana."));
        _catalogue->answer(200, catalogueReply(books), {{"Content-Type", "application/json"}});
        pointAt(_catalogue->url());
        dusar::waitFor(Startup::prepareServices(nullptr));
        _ui = std::make_unique<UiFixture>();
    }

    void init() {
        _ui->setScript(Transliteration::latin);
        _ui->setTheme(ThemeMode::light);
        _host = std::make_unique<NavigatorHost>();
        _host->show();
    }

    void cleanup() {
        _host.reset();
        flushDeletes();
    }

    // The page made again by the home screen while the catalogue is already there: its tiles
    // take their cells once the page has its room, whenever that comes.
    void tilesTakeTheirCellsAfterAPageSwitch() {
        auto *home = new HomeScreen(_host->page);
        home->setGeometry(_host->page->rect());
        home->show();
        auto *library = qobject_cast<BooksScreen *>(home->currentPage());
        QVERIFY(library);
        QTRY_COMPARE_WITH_TIMEOUT(library->body(), BooksScreen::Body::grid, kWait);
        QTRY_VERIFY(library->isVisible());
        checkTileGeometry(library);

        home->changePage(2);
        home->changePage(0);
        library = qobject_cast<BooksScreen *>(home->currentPage());
        QVERIFY(library);
        QCOMPARE(library->body(), BooksScreen::Body::grid);
        QTRY_VERIFY(library->isVisible());
        checkTileGeometry(library);
        UiFixture::screenshot(home, QStringLiteral("library_after_page_switch"));
        delete home;
    }

    // A catalogue that arrives while the page is hidden and has no room yet.
    void tilesTakeTheirCellsWhenTheCatalogueCameWhileHidden() {
        auto bloc = blocWithCache(
            {volume(9101, "A", "A."), volume(9102, "B", "B."), volume(9103, "C", "C.")});
        auto *holder = new QWidget(_host->page);
        holder->setGeometry(_host->page->rect());
        auto *column = new QVBoxLayout(holder);
        auto *placeholder = new QWidget(holder);
        column->addWidget(placeholder);
        holder->show();
        auto *screen = new BooksScreen(bloc.get(), downloads(), nullptr, holder);
        screen->hide();
        bloc->add(GetMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        QVERIFY(!screen->isVisible());
        // Put in the placeholder's place as the home screen does with its pages.
        delete column->replaceWidget(placeholder, screen);
        delete placeholder;
        screen->show();
        QTRY_VERIFY(screen->isVisible());
        QTRY_VERIFY(screen->scrollArea()->viewport()->width() > 400);
        checkTileGeometry(screen);
        // Two rows fit the page: nothing to scroll, and no bar kept from the page's first size.
        QCOMPARE(screen->scrollArea()->verticalScrollBar()->maximum(), 0);
        QTRY_VERIFY(!screen->scrollArea()->verticalScrollBar()->isVisible());
        delete holder;
    }

    // Thousands of volumes: only the tiles near the view are made, and only a few covers are
    // fetched at once; scrolling makes the tiles it reaches and lets the others go.
    void onlyTheTilesNearTheViewAreMade() {
        QList<BookPayload> books;
        for (int i = 0; i < 2000; ++i)
            books << volume(20000 + i, QStringLiteral("Jild %1").arg(i), QStringLiteral("Tavsif."),
                            _silent->url(QStringLiteral("covers/%1.png").arg(i)));
        auto bloc = blocWithCache(books);
        auto *screen = new BooksScreen(bloc.get(), downloads(), nullptr, _host->page);
        screen->setGeometry(_host->page->rect());
        screen->show();
        bloc->add(GetMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        QCOMPARE(screen->shownBooks().size(), 2000);

        QAbstractScrollArea *grid = screen->scrollArea();
        const int rowStep = LibraryGrid::cell(2, grid->viewport()->width()).top();
        QVERIFY(rowStep > 0);
        // The rows in view, a part row and one row beyond either edge.
        const int bound = 2 * (grid->viewport()->height() / rowStep + 4);
        const auto checkBounded = [&] {
            QVERIFY2(screen->tiles().size() <= bound,
                     qPrintable(QStringLiteral("%1 tiles").arg(screen->tiles().size())));
            QVERIFY(screen->tiles().size() >= 2);
            QTRY_VERIFY_WITH_TIMEOUT(
                CoverCache::instance().fetchesRunning() == CoverCache::kMaxFetches, kWait);
            // The covers of tiles let go leave the queue.
            QTRY_VERIFY_WITH_TIMEOUT(
                CoverCache::instance().fetchesWaiting() <= screen->tiles().size(), kWait);
            QCOMPARE(CoverCache::instance().fetchesRunning(), CoverCache::kMaxFetches);
        };
        checkBounded();
        QTRY_VERIFY_WITH_TIMEOUT(_silent->requests().size() >= CoverCache::kMaxFetches, kWait);
        QCOMPARE(screen->tiles().first()->payload().id, 20000);

        // To the end: the last volumes have their tiles, the first ones none.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        flushDeletes();
        QCOMPARE(screen->tiles().last()->payload().id, 20000 + 1999);
        checkBounded();
        const int firstShown = int(screen->tiles().first()->payload().id - 20000);
        QVERIFY(firstShown > 1900);
        checkTileGeometry(screen);
        delete screen;
        flushDeletes();
        QTRY_COMPARE_WITH_TIMEOUT(CoverCache::instance().fetchesWaiting(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(CoverCache::instance().fetchesRunning(), 0, kWait);
    }

    // Six quick notches past the top are one gesture: one refresh, however soon the catalogue
    // is back. The next gesture, after the wheel rested or a touchpad began anew, refreshes
    // again.
    void oneWheelGestureRefreshesOnce() {
        auto bloc = blocWithCache({volume(9201, "A", "A."), volume(9202, "B", "B.")});
        auto *screen = new BooksScreen(bloc.get(), downloads(), nullptr, _host->page);
        screen->setGeometry(_host->page->rect());
        screen->show();
        bloc->add(RefreshMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        int refreshes = 0;
        connect(bloc.get(), &BlocBase::stateChanged, screen, [&] {
            if (std::holds_alternative<BooksLoadingState>(bloc->state()))
                ++refreshes;
        });
        const int requestsBefore = catalogueRequests();
        QWidget *viewport = screen->scrollArea()->viewport();
        int notches = 0;
        while (refreshes == 0 && notches < 6) {
            wheel(viewport, 120);
            ++notches;
        }
        QCOMPARE(refreshes, 1);
        // The catalogue is back before the gesture's last notches.
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        for (; notches < 6; ++notches)
            wheel(viewport, 120);
        QCOMPARE(refreshes, 1);
        QVERIFY(screen->wheelGestureSpent());
        QTRY_COMPARE_WITH_TIMEOUT(catalogueRequests(), requestsBefore + 1, kWait);

        // The wheel rests: the next gesture refreshes.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->wheelGestureSpent(), kWait);
        for (int i = 0; i < 6 && refreshes == 1; ++i)
            wheel(viewport, 120);
        QCOMPARE(refreshes, 2);
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);

        // A touchpad says where its gestures begin: a new one refreshes at once.
        wheel(viewport, 120, Qt::ScrollUpdate);
        QCOMPARE(refreshes, 2);
        wheel(viewport, 120, Qt::ScrollBegin);
        for (int i = 0; i < 6 && refreshes == 2; ++i)
            wheel(viewport, 120, Qt::ScrollUpdate);
        QCOMPARE(refreshes, 3);
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        for (int i = 0; i < 6; ++i)
            wheel(viewport, 120, Qt::ScrollMomentum);
        wheel(viewport, 0, Qt::ScrollEnd);
        QCOMPARE(refreshes, 3);
        QTRY_COMPARE_WITH_TIMEOUT(catalogueRequests(), requestsBefore + 3, kWait);
        delete screen;
    }

    // A long first sentence and a description without a full stop are cut so that "Batafsil"
    // shows; a long title is cut to its lines with a visible "…".
    void tileTextsFitTheirRoom_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("width");
        QTest::newRow("long first sentence") << QStringLiteral("Jild") << kLongSentence << 480;
        QTest::newRow("no full stop") << QStringLiteral("Jild") << kNoStop << 480;
        QTest::newRow("three-line title") << kLongTitle << kLongSentence << 560;
        QTest::newRow("narrow tile") << kLongTitle << kNoStop << 420;
        QTest::newRow("wide tile") << kLongTitle << kLongSentence << 900;
    }

    void tileTextsFitTheirRoom() {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(int, width);
        auto *tile =
            new BookItem(volume(9301, title, description), downloads(), nullptr, _host->page);
        tile->setGeometry(0, 0, width, width / 2);
        tile->show();
        // Laid out with the cover at its size.
        QTRY_VERIFY(tile->cover()->width() > 0);
        QCoreApplication::sendPostedEvents();
        tile->layout()->activate();
        QLabel *teaser = tile->teaserLabel();
        QLabel *heading = tile->titleLabel();
        QVERIFY(teaser->height() > 0);
        QVERIFY(showsWhole(teaser));
        QVERIFY(teaser->text().endsWith(QStringLiteral("Batafsil</a>")));
        QVERIFY(teaser->text().contains(QStringLiteral("... <a ")));
        QVERIFY2(showsWhole(heading), qPrintable(QStringLiteral("%1 for %2 in %3x%4: %5")
                                                     .arg(heading->heightForWidth(heading->width()))
                                                     .arg(heading->width())
                                                     .arg(heading->width())
                                                     .arg(heading->height())
                                                     .arg(heading->text())));
        // What the title shows is its start, ended by "…" when it is cut.
        const QString shown = heading->text();
        if (shown != title) {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(title.startsWith(shown.chopped(1).trimmed()));
            QCOMPARE(heading->toolTip(), title);
        }
        UiFixture::screenshot(tile,
                              QStringLiteral("library_tile_texts_") +
                                  QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        delete tile;
    }

    // The cutting keeps whole words and never the link.
    void teaserCutKeepsWholeWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "one two three" << 20 << "one two three";
        QTest::newRow("between words") << "one two three" << 9 << "one two";
        QTest::newRow("at a blank") << "one two three" << 8 << "one two";
        QTest::newRow("within a word") << "one two three" << 6 << "one";
        QTest::newRow("no comma left") << "one, two" << 6 << "one";
        QTest::newRow("one long word") << "onetwothree" << 5 << "onetw";
        QTest::newRow("nothing fits") << "one" << -1 << "";
    }

    void teaserCutKeepsWholeWords() {
        QFETCH(QString, text);
        QFETCH(int, room);
        QFETCH(QString, shown);
        QCOMPARE(fitTeaserText(text, [room](const QString &start) { return start.size() <= room; }),
                 shown);
    }

    // A description longer than the window scrolls inside the dialog, which fits the window.
    void longDescriptionScrolls() {
        const QString text = longDescription();
        auto *dialog = new BookDescriptionDialog(volume(9401, QStringLiteral("Jild"), text));
        QVERIFY(showAppDialog(dialog));
        QTRY_VERIFY(dialog->isVisible());
        QLabel *label = dialog->descriptionLabel();
        QTRY_VERIFY(label->height() > 0);
        QCOMPARE(label->text(), text);
        // The label is not squeezed: all of it is there to scroll through.
        QVERIFY(showsWhole(label));
        QScrollArea *scroll = nullptr;
        for (QWidget *up = label->parentWidget(); up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea *>(up);
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->width() > 0);
        const QRect panel(dialog->panel()->mapTo(dialog, QPoint()), dialog->panel()->size());
        QVERIFY(dialog->rect().contains(panel));
        UiFixture::screenshot(&_host->window, QStringLiteral("library_description_long_top"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        UiFixture::screenshot(&_host->window, QStringLiteral("library_description_long_end"));
        dialog->closeDialog();

        // A short one has no scroll bar and the panel its own height.
        auto *small = new BookDescriptionDialog(
            volume(9402, QStringLiteral("Jild"), QStringLiteral("Qisqa tavsif.")));
        QVERIFY(showAppDialog(small));
        QTRY_VERIFY(small->isVisible());
        QTRY_VERIFY(small->descriptionLabel()->height() > 0);
        QVERIFY(showsWhole(small->descriptionLabel()));
        QCOMPARE(small->descriptionScroll()->verticalScrollBar()->maximum(), 0);
        QVERIFY(small->panel()->height() < _host->window.height() / 2);
        small->closeDialog();
    }

    void screenshots_data() { UiFixture::addLookRows(); }

    void screenshots() {
        if (qEnvironmentVariableIsEmpty("DUSAR_SCREENSHOT_DIR"))
            QSKIP("DUSAR_SCREENSHOT_DIR is not set");
        const QString look = _ui->applyLook();
        auto bloc =
            blocWithCache({volume(9501, kLongTitle, kLongSentence),
                           volume(9502, QStringLiteral("Sahihul Sarvona"), kNoStop),
                           volume(9503, QStringLiteral("Jild"), QStringLiteral("Qisqa. Tavsif.")),
                           volume(9504, kLongTitle, longDescription())});
        auto *holder = new QWidget(_host->page);
        holder->setGeometry(_host->page->rect());
        auto *column = new QVBoxLayout(holder);
        holder->show();
        auto *screen = new BooksScreen(bloc.get(), downloads(), nullptr, holder);
        bloc->add(GetMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
        column->addWidget(screen);
        QTRY_VERIFY(screen->isVisible());
        QTRY_VERIFY(screen->tiles().size() == 4);
        for (BookItem *tile : screen->tiles())
            QTRY_VERIFY(showsWhole(tile->teaserLabel()) && showsWhole(tile->titleLabel()));
        UiFixture::screenshot(screen, QStringLiteral("library_long_texts_") + look);
        screen->tiles().last()->openDescription();
        auto *dialog = qobject_cast<BookDescriptionDialog *>(_host->navigator->top());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->descriptionScroll()->verticalScrollBar()->isVisible());
        UiFixture::screenshot(&_host->window, QStringLiteral("library_description_scroll_") + look);
        dialog->closeDialog();
        delete holder;
    }
};

DUSAR_TEST_MAIN(TestLibraryGrid, QApplication)
#include "test_library_grid.moc"
