/*
 * Drives a bookmarks page against texts planted in the preferences store and compares what it
 * shows, and what it writes back, with lists worked out here. The helpers build bookmarks, turn
 * them into their stored JSON and put the texts in place; a page picks them up as it is
 * constructed, so storing has to come first. Positions given to the page count through the whole
 * decoded list, across collections, not within the selected one. Stored texts, notes, theme and
 * script are shared between the tests, so the cleanup resets them. Long lists arrive from a worker
 * through the event loop, and the tests of them wait for a signal.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/hadith_note_store.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books_and_chapters/book_selection.h"
#include "ui/widgets/lottie_view.h"
#include "utils/extensions/string_extensions.h"
#include "utils/settings/preferences_store.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>

// The bookmarks page: what it shows for each collection, and removing bookmarks from it.
class TestBookmarksScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase runs once before the tests, cleanup after
    // each run of a test, also after a single data row, and a slot ending in _data supplies the
    // rows for the test it is named after.
    void initTestCase();
    void cleanup();
    void nothingStoredShowsTheAnimation_data();
    void nothingStoredShowsTheAnimation();
    void onlyTheSecondCollectionBookmarked_data();
    void onlyTheSecondCollectionBookmarked();
    void removingTheLastOfACollectionAndOfAll();
    void undecodableTextGoneAfterTheNextRemoval();
    void removeActionTapped();
    void removeActionReadsTheSameInBothScripts_data();
    void removeActionReadsTheSameInBothScripts();
    void arabicText();
    void longListShowsTheFrameThenEveryBookmark_data();
    void longListShowsTheFrameThenEveryBookmark();
    void removalAfterALongRead();
    void pageClosedDuringTheRead();
    void cardsShowTheirNotes_data();
    void cardsShowTheirNotes();

private:
    // Made in initTestCase and kept for the whole run; cleanup goes through it to put the theme
    // and script back, so it has to outlive the single tests.
    std::unique_ptr<UiFixture> _ui;
};

namespace {

// An empty volume makes a bookmark that belongs to no collection. The hadith id is written into
// both texts as well, so two bookmarks differ in content and a mix-up shows in a comparison. Equal
// arguments give equal models, which lets a test rebuild an expected bookmark instead of keeping
// the first one.
BookmarkModel bookmark(std::optional<qint64> volume, qint64 hadithId, const QString &title,
                       qint64 bob = 12) {
    BookmarkModel model;
    model.hadithId = hadithId;
    model.arContent =
        StringExtensions::arabicCardText(QStringLiteral("حَدَّثَنَا %1 عَبْدُ اللَّهِ").arg(hadithId));
    model.uzContent =
        QStringLiteral("<p>Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар: %1</p>").arg(hadithId);
    model.mainBookId = volume;
    model.hadisNumber = QString::number(hadithId);
    model.bobNumber = bob;
    model.bookTitle = title;
    return model;
}

// Writes the raw list straight under the bookmark key, past BookmarkStore::writeAll. That is how a
// test can plant texts that do not decode, or texts without digests. An empty list clears the
// bookmarks.
void store(const QStringList &texts) {
    PreferencesStore::instance().setStringList(QString::fromLatin1(BookmarkStore::kKey), texts);
}

QString json(const BookmarkModel &model) {
    return QString::fromUtf8(model.toJsonText());
}

// Two themes by two scripts. The rows carry an index into this array, so its order decides what a
// look means: 0 is light Latin, 1 dark Cyrillic, 2 light Cyrillic, 3 dark Latin.
const std::array<std::pair<ThemeMode, Transliteration>, 4> kLooks{
    std::pair{ThemeMode::light, Transliteration::latin},
    std::pair{ThemeMode::dark, Transliteration::cyrillic},
    std::pair{ThemeMode::light, Transliteration::cyrillic},
    std::pair{ThemeMode::dark, Transliteration::latin}};

// Serves both as the data row's tag and as the ending of screenshot names, so the four results
// must stay distinct or one picture would take the name of another. Look 1 gives "dark_cyrillic".
QString lookName(int look) {
    return QStringLiteral("%1_%2").arg(
        kLooks[size_t(look)].first == ThemeMode::dark ? "dark" : "light",
        kLooks[size_t(look)].second == Transliteration::latin ? "latin" : "cyrillic");
}

void addLooks() {
    // The column name must match the QFETCH(int, look) of the tests that use these rows, and the
    // bound of 4 must follow the size of kLooks.
    QTest::addColumn<int>("look");
    for (int look = 0; look < 4; ++look)
        QTest::newRow(qPrintable(lookName(look))) << look;
}

// count texts over the three collections and none, four kitaabs, every 97th one undecodable;
// decoded gets the bookmarks in stored order.
QStringList manyTexts(int count, QList<BookmarkModel> &decoded) {
    static const std::optional<qint64> volumes[] = {236, 365, 366, std::nullopt};
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // The remainder 5 puts the first bad text at index 5, then 102, 199 and so on, so that bad
        // texts lie between good ones and shift the decoded positions after them.
        if (i % 97 == 5) {
            // Valid JSON, but an object with nothing except an id does not make a bookmark. It is
            // left out of decoded, which therefore ends up shorter than count.
            texts << QStringLiteral("{\"hadithId\":%1}").arg(i);
            continue;
        }
        // Index 9 gives collection 365 (9 % 4 = 1), title "Китоб 2" (9 / 4 = 2) and bob 9.
        // Dividing by 4 before taking the title keeps the title from being tied to the collection,
        // so a collection gets all four titles once the list is long enough.
        const BookmarkModel model = bookmark(volumes[i % 4], 10000 + i,
                                             QStringLiteral("Китоб %1").arg((i / 4) % 4), i % 50);
        decoded << model;
        texts << json(model);
    }
    return texts;
}

// What the page's groups must be for volume, from the decoded list.
std::vector<std::pair<QString, std::vector<int>>> expectedGroups(const QList<BookmarkModel> &all,
                                                                 qint64 volume) {
    // A vector of pairs rather than a map, because the order is part of the expectation: groups
    // stand in the order in which their titles first occur, and positions rise within a group.
    std::vector<std::pair<QString, std::vector<int>>> out;
    for (int i = 0; i < all.size(); ++i) {
        // An empty mainBookId compares unequal to any number, so bookmarks of no collection drop
        // out here without a check of their own.
        if (all[i].mainBookId != volume)
            continue;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const auto &group) { return group.first == all[i].bookTitle; });
        // insert may move the vector's storage, so the iterator is taken anew from its result
        // before the position is added.
        if (it == out.end())
            it = out.insert(out.end(), {all[i].bookTitle, {}});
        // The position in the whole list, not in the collection: this is the number that the
        // page's groups hold and that remove() takes.
        it->second.push_back(i);
    }
    return out;
}

} // namespace

void TestBookmarksScreen::initTestCase() {
    _ui = std::make_unique<UiFixture>();
}

void TestBookmarksScreen::cleanup() {
    // Runs after failed tests too, so a test that stopped halfway leaves no bookmarks, notes, dark
    // theme or Cyrillic script to the next one.
    store({});
    HadithNoteStore(HadithNoteStore::programPath()).removeAll();
    _ui->setTheme(ThemeMode::light);
    _ui->setScript(Transliteration::latin);
}

void TestBookmarksScreen::nothingStoredShowsTheAnimation_data() {
    addLooks();
}

void TestBookmarksScreen::nothingStoredShowsTheAnimation() {
    QFETCH(int, look);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    QVERIFY(page.animation()->isVisible());
    QVERIFY(page.animation()->isLoaded());
    QVERIFY(page.animation()->frameCount() > 1);
    QVERIFY(!page.bookSelection()->isVisible());
    // It plays.
    const int first = page.animation()->currentFrame();
    // Polls while the event loop runs, since the animation can advance only when its timer events
    // are handled.
    QTRY_VERIFY(page.animation()->currentFrame() != first);
    // A fixed frame a quarter of the way in, so that the picture does not depend on how long the
    // polling above took.
    page.animation()->showFrame(page.animation()->frameCount() / 4);
    UiFixture::screenshot(&page, QStringLiteral("bookmarks_empty_%1").arg(lookName(look)));
}

void TestBookmarksScreen::onlyTheSecondCollectionBookmarked_data() {
    addLooks();
}

void TestBookmarksScreen::onlyTheSecondCollectionBookmarked() {
    QFETCH(int, look);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    // The two bookmarks of "Иймон китоби" are stored with another title between them, so grouping
    // has to gather them rather than merely split the list wherever the title changes.
    store({json(bookmark(365, 1021, QStringLiteral("Иймон китоби"), 3)),
           json(bookmark(365, 1500, QStringLiteral("Намоз китоби"), 40)),
           json(bookmark(365, 1022, QStringLiteral("Иймон китоби"), 4))});
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    // The page opens on the first collection even though it has no bookmarks and another one has;
    // that is what brings up the message instead of the list.
    QCOMPARE(page.selectedVolumeId(), 236);
    QVERIFY(page.emptyMessage()->isVisible());
    QCOMPARE(page.emptyMessage()->text(), kLooks[size_t(look)].second == Transliteration::latin
                                              ? QStringLiteral("Ushbu kitobda xatchop olinmagan")
                                              : QStringLiteral("Ушбу китобда хатчоп олинмаган"));
    UiFixture::screenshot(&page,
                          QStringLiteral("bookmarks_collection_without_%1").arg(lookName(look)));

    QTest::mouseClick(page.bookSelection()->choice(1), Qt::LeftButton);
    QCOMPARE(page.selectedVolumeId(), 365);
    QVERIFY(!page.emptyMessage()->isVisible());
    QVERIFY(page.list()->isVisible());
    const auto groups = page.groups();
    QCOMPARE(groups.size(), std::size_t(2));
    QCOMPARE(groups[0].first, QStringLiteral("Иймон китоби"));
    // Positions 0 and 2 share the title stored first; position 1 forms the second group.
    QCOMPARE(groups[0].second, (std::vector<int>{0, 2}));
    QCOMPARE(groups[1].first, QStringLiteral("Намоз китоби"));
    QCOMPARE(groups[1].second, (std::vector<int>{1}));
    // Two titles and three cards.
    QCOMPARE(page.itemCount(), 5);
    // Painting into a pixmap makes the list lay out what is in view, which is what isMeasured
    // reports below.
    page.list()->grab();
    int laidOut = 0;
    for (int i = 0; i < page.list()->count(); ++i)
        laidOut += page.list()->isMeasured(i) ? 1 : 0;
    QVERIFY(laidOut >= 3);
    UiFixture::screenshot(&page, QStringLiteral("bookmarks_groups_%1").arg(lookName(look)));
}

void TestBookmarksScreen::removingTheLastOfACollectionAndOfAll() {
    store({json(bookmark(236, 1, QStringLiteral("Илм китоби"))),
           json(bookmark(365, 2, QStringLiteral("Иймон китоби")))});
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    QVERIFY(page.list()->isVisible());
    // Position 0 is the bookmark of 236. Removing it moves the one of 365 from position 1 to 0,
    // which is why the second removal also passes 0.
    page.remove(0);
    // The first collection has none left, the second still has its bookmark.
    QVERIFY(page.emptyMessage()->isVisible());
    QVERIFY(!page.animation()->isVisible());
    QCOMPARE(BookmarkStore::readAll(),
             (QList<BookmarkModel>{bookmark(365, 2, QStringLiteral("Иймон китоби"))}));
    QTest::mouseClick(page.bookSelection()->choice(1), Qt::LeftButton);
    QVERIFY(page.list()->isVisible());
    page.remove(0);
    // Nothing stored any more: the animation alone, at once.
    QVERIFY(page.animation()->isVisible());
    QVERIFY(!page.bookSelection()->isVisible());
    QCOMPARE(BookmarkStore::storedTexts(), QStringList());
}

void TestBookmarksScreen::undecodableTextGoneAfterTheNextRemoval() {
    const BookmarkModel kept = bookmark(std::nullopt, 5, QStringLiteral("Эски китоб"));
    const BookmarkModel removed = bookmark(236, 7, QStringLiteral("Илм китоби"));
    const BookmarkModel other = bookmark(236, 8, QStringLiteral("Илм китоби"));
    // Five texts, of which three decode: kept at position 0, removed at 1, other at 2. One bad
    // text is not JSON at all, the other is JSON without the needed fields.
    store({QStringLiteral("{not json"), json(kept), json(removed),
           QStringLiteral("{\"hadithId\":1}"), json(other)});
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    // The undecodable texts are not shown; the null collection is never shown but kept.
    QCOMPARE(page.bookmarks().size(), 3);
    QCOMPARE(page.groups().size(), std::size_t(1));
    QCOMPARE(page.groups()[0].second, (std::vector<int>{1, 2}));
    // The bookmark of no collection must not turn up under the other two collections either, so
    // both are opened and must be empty.
    for (int i = 1; i < 3; ++i) {
        QTest::mouseClick(page.bookSelection()->choice(i), Qt::LeftButton);
        QVERIFY(page.groups().empty());
        QVERIFY(page.emptyMessage()->isVisible());
    }
    QTest::mouseClick(page.bookSelection()->choice(0), Qt::LeftButton);
    // Position 1 is the first card shown, since position 0 is held by the bookmark that no
    // collection shows. Counting from the visible cards would remove the wrong one.
    page.remove(1);
    QCOMPARE(BookmarkStore::storedTexts(), (QStringList{json(kept), json(other)}));
}

void TestBookmarksScreen::removeActionTapped() {
    store({json(bookmark(236, 1, QStringLiteral("Илм китоби"))),
           json(bookmark(236, 2, QStringLiteral("Илм китоби")))});
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    // The rectangle of the action exists once the card has been laid out, so the list is painted
    // before it is asked for.
    page.list()->grab();
    const QRectF remove = page.removeRect(1);
    QVERIFY(!remove.isEmpty());
    // The click goes to the viewport, because the rectangle is in its coordinates, and so passes
    // through the list's own hit testing instead of calling remove().
    QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, remove.center().toPoint());
    QCOMPARE(page.bookmarks().size(), 1);
    QCOMPARE(page.bookmarks()[0].hadithId, 1);
    QCOMPARE(BookmarkStore::readAll().size(), 1);
}

void TestBookmarksScreen::removeActionReadsTheSameInBothScripts_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestBookmarksScreen::removeActionReadsTheSameInBothScripts() {
    // "Ўчириш" is shown as it stands: the action looks the same, to the pixel, in the Latin
    // script as in the Cyrillic, while the card's Uzbek text follows the script.
    QFETCH(bool, dark);
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    store({json(bookmark(236, 1, QStringLiteral("Илм китоби")))});
    BookmarksScreen page;
    page.resize(1100, 760);
    page.show();
    // Switches the script on the open page, paints so that the card is laid out again, then cuts
    // the action's rectangle out of the picture. The rectangle is fetched after the paint, as the
    // new text may have moved it.
    auto action = [this, &page](Transliteration script, const QString &name) {
        _ui->setScript(script);
        page.list()->grab();
        const QRectF remove = page.removeRect(0);
        const QImage shown = page.list()->viewport()->grab().toImage();
        UiFixture::screenshot(&page, name);
        return QPair<QRectF, QImage>(remove, shown.copy(remove.toAlignedRect()));
    };
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QPair<QRectF, QImage> cyrillic =
        action(Transliteration::cyrillic, QStringLiteral("bookmarks_card_cyrillic_") + look);
    const QPair<QRectF, QImage> latin =
        action(Transliteration::latin, QStringLiteral("bookmarks_card_latin_") + look);
    QVERIFY(!cyrillic.first.isEmpty());
    // Sizes are compared, not places: the Uzbek text above may wrap differently in the two scripts
    // and push the action up or down.
    QCOMPARE(latin.first.size(), cyrillic.first.size());
    QCOMPARE(latin.second, cyrillic.second);
}

void TestBookmarksScreen::arabicText() {
    const QString html = BookmarksScreen::arabicHtml(QStringLiteral("باب 12 و 3"));
    QCOMPARE(html, QStringLiteral("باب <span class=\"numbers\">١٢</span> و "
                                  "<span class=\"numbers\">٣</span>"));
}

void TestBookmarksScreen::longListShowsTheFrameThenEveryBookmark_data() {
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("onWorker");
    // Written by the page itself: each text with its digest beside it (the other rows store texts
    // that have none, as an earlier build left them).
    QTest::addColumn<bool>("digested");
    // 300 texts over the limit, which puts the list on the worker's side of it.
    for (int look = 0; look < 4; ++look)
        QTest::newRow(qPrintable(lookName(look)))
            << look << int(BookmarksScreen::kReadAtOnce) + 300 << true << false;
    // Exactly kReadAtOnce texts still count as short, so this row pins the limit itself as
    // inclusive.
    QTest::newRow("short list, read at once")
        << 0 << int(BookmarksScreen::kReadAtOnce) << false << false;
    QTest::newRow("long list with digests")
        << 0 << int(BookmarksScreen::kReadAtOnce) + 300 << true << true;
}

// A long list is read on a worker: the page shows its frame at once (never the animation nor the
// message of an empty collection, also after a switch), then every bookmark in stored order.
void TestBookmarksScreen::longListShowsTheFrameThenEveryBookmark() {
    QFETCH(int, look);
    QFETCH(int, count);
    QFETCH(bool, onWorker);
    QFETCH(bool, digested);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    QList<BookmarkModel> decoded;
    store(manyTexts(count, decoded));
    if (digested) {
        // Only the decoded bookmarks are written, about one text in 97 fewer than before; the 300
        // extra must outweigh that for the row to stay a long list.
        QVERIFY(BookmarkStore::writeAll(decoded));
        decoded = BookmarkStore::readAll();
    }
    BookmarksScreen page;
    // Connected after the constructor has started the read. The answer of a worker comes through
    // the event loop and is still caught; the list read at once is complete by now, hence the
    // count of 0 expected below.
    QSignalSpy loaded(&page, &BookmarksScreen::loaded);
    page.resize(1100, 760);
    page.show();
    QCOMPARE(page.isLoading(), onWorker);
    if (onWorker) {
        // The answer is queued: nothing has arrived before the event loop runs.
        QVERIFY(page.bookmarks().isEmpty());
        QVERIFY(!page.animation()->isVisible());
        QVERIFY(page.bookSelection()->isVisible());
        QVERIFY(page.list()->isVisible());
        QVERIFY(!page.emptyMessage()->isVisible());
        UiFixture::screenshot(&page, QStringLiteral("bookmarks_reading_%1").arg(lookName(look)));
        page.bookSelection()->select(1);
        QCOMPARE(page.selectedVolumeId(), 365);
        QVERIFY(!page.emptyMessage()->isVisible());
        QVERIFY(!page.animation()->isVisible());
        // Back to the first collection before the answer arrives, because the checks after the
        // read expect 236 to be selected.
        page.bookSelection()->select(0);
        QVERIFY(loaded.wait());
        QVERIFY(!page.isLoading());
    }
    QCOMPARE(loaded.count(), onWorker ? 1 : 0);
    QCOMPARE(page.bookmarks(), decoded);
    QCOMPARE(page.selectedVolumeId(), 236);
    // Both sides hold positions in the full decoded list, so a page that numbered its cards within
    // the collection would fail here.
    QCOMPARE(page.groups(), expectedGroups(decoded, 236));
    QVERIFY(page.list()->isVisible());
    QVERIFY(!page.emptyMessage()->isVisible());
    page.list()->grab();
    QVERIFY(page.list()->isMeasured(1));
    UiFixture::screenshot(&page, QStringLiteral("bookmarks_read_%1").arg(lookName(look)));
    page.bookSelection()->select(2);
    QCOMPARE(page.groups(), expectedGroups(decoded, 366));
}

// Removing a card of a list read on a worker writes back every other bookmark read, in order
// (the undecodable texts go, the ones of no collection stay).
void TestBookmarksScreen::removalAfterALongRead() {
    QList<BookmarkModel> decoded;
    store(manyTexts(int(BookmarksScreen::kReadAtOnce) + 50, decoded));
    BookmarksScreen page;
    QSignalSpy loaded(&page, &BookmarksScreen::loaded);
    page.resize(1100, 760);
    page.show();
    QVERIFY(page.isLoading());
    QVERIFY(loaded.wait());
    // The third card of the second group. Collection 236 has every fourth index, and its second
    // title holds 4, 20, 36 and so on; index 5 did not decode, so 36 stands at position 35. The
    // position thus differs from the index in the stored texts.
    const int position = page.groups().at(1).second.at(2);
    page.remove(position);
    decoded.removeAt(position);
    QCOMPARE(page.bookmarks(), decoded);
    QCOMPARE(BookmarkStore::readAll(), decoded);
    // readAll leaves out what it cannot decode, so the comparison above would pass with bad texts
    // still stored. The raw count shows that they are gone.
    QCOMPARE(BookmarkStore::storedTexts().size(), decoded.size());
}

// A page closed before its list arrives drops the answer.
void TestBookmarksScreen::pageClosedDuringTheRead() {
    QList<BookmarkModel> decoded;
    store(manyTexts(int(BookmarksScreen::kReadAtOnce) + 50, decoded));
    auto page = std::make_unique<BookmarksScreen>();
    // The read starts in the constructor, before the page is shown, so it is under way when the
    // page is destroyed.
    QVERIFY(page->isLoading());
    page.reset();
    // Blocks without running the event loop, so the worker finishes while its answer stays queued
    // for the page that no longer exists.
    QThreadPool::globalInstance()->waitForDone();
    // The answer, posted by then, is handled here and finds no page.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // A second page over the same texts must start a read of its own and receive the whole list,
    // so the dropped answer has left nothing behind that blocks it.
    BookmarksScreen next;
    QCOMPARE(next.isLoading(), true);
    QSignalSpy loaded(&next, &BookmarksScreen::loaded);
    QVERIFY(loaded.wait());
    QCOMPARE(next.bookmarks(), decoded);
}

void TestBookmarksScreen::cardsShowTheirNotes_data() {
    addLooks();
}

// A bookmark whose hadith has a note shows it under its Uzbek text, as the reader wrote it (markup
// as text); notes are told apart by collection, and a card without one shows none.
void TestBookmarksScreen::cardsShowTheirNotes() {
    QFETCH(int, look);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    store({json(bookmark(236, 1, "Иймон китоби")), json(bookmark(236, 2, "Иймон китоби")),
           json(bookmark(365, 1, "Илм китоби"))});
    const QString note =
        QStringLiteral("Yodlab olish kerak. <b>Muhim</b> <img src='/etc/hostname'>");
    HadithNoteStore notes(HadithNoteStore::programPath());
    QVERIFY(notes.setNote(236, 1, note));
    // Hadith 2 is bookmarked in 236, but this note belongs to 366. A lookup by hadith id alone
    // would show it on the second card.
    QVERIFY(notes.setNote(366, 2, "boshqa to‘plamniki"));

    BookmarksScreen page;
    page.resize(1105, 836);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTextDocument *shown = page.noteDocument(0);
    QVERIFY(shown);
    // If the note were taken as HTML, its tags would vanish from the plain text, so equality
    // already shows that they are kept as characters.
    QCOMPARE(shown->toPlainText(), note);
    // Walks every fragment of the document: none may be an image, which the img tag would have
    // made, nor heavier than normal, which the b tag would have made.
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QVERIFY(!it.fragment().charFormat().isImageFormat());
            QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
        }
    QVERIFY(!page.noteDocument(1));
    UiFixture::screenshot(&page, QStringLiteral("bookmarks_note_%1").arg(lookName(look)));

    page.bookSelection()->select(1);
    QCOMPARE(page.selectedVolumeId(), 365);
    // Position 2 is hadith 1 of collection 365; the note on hadith 1 belongs to 236 and must not
    // follow the id across.
    QVERIFY(!page.noteDocument(2));
    QVERIFY(!page.notes()->hasNote(1));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class, for the program to link.
DUSAR_TEST_MAIN(TestBookmarksScreen, QApplication)
#include "test_bookmarks_screen.moc"
