/*
 * Checks that the installed assets folder holds what the screens need and that the contents are
 * usable, not merely present. The name and key lists at the top feed the data functions, which
 * turn each entry into a row of its own. Pictures, the animation and the translation tables are
 * read through AssetLoader inside the tests, while initTestCase() reads the introduction and the
 * reviews from the database once for the tests at the end. Those last tests therefore depend on
 * initTestCase() having succeeded; the others share no state beyond the constant lists.
 */
#include "support/test_env.h"

#include "core/wait_for.h"

#include "db/db_helper_desktop.h"
#include "engine/asset_loader.h"
#include "utils/app_localization.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

#include <rlottie.h>

#include <vector>

using dusar::engine::AssetLoader;

namespace {

// Every asset the screens load by name. Adding a name here is how a new picture, animation or
// table becomes part of what the installation must ship.
const QStringList kSvgAssets{
    "assets/svg/logo.svg",
    "assets/svg/icon_book_closed.svg",
    "assets/svg/icon_book_open.svg",
    "assets/svg/icon_bookmark.svg",
    "assets/svg/icon_roviy.svg",
    "assets/svg/info-circle.svg",
    "assets/svg/close-circle.svg",
    "assets/svg/search.svg",
    "assets/svg/moon.svg",
    "assets/svg/sun.svg",
    "assets/svg/trash_thin.svg",
    "assets/svg/trash2.svg",
    "assets/svg/trash.svg",
    "assets/svg/global.svg",
    "assets/svg/arrow-left.svg",
    "assets/svg/arrow-left2.svg",
    "assets/svg/muqaddima_container.svg",
    "assets/svg/chevron_left_xl.svg",
    "assets/svg/prev.svg",
    "assets/svg/next.svg",
    "assets/svg/eye.svg",
    "assets/svg/eye_hidden.svg",
    "assets/svg/edit.svg",
    "assets/svg/logout.svg",
};
// partnerLogoIsARealPicture() takes the first entry, so the logo has to stay in front when
// pictures are added.
const QStringList kImageAssets{"assets/images/logoTavrin.png"};
const QString kBookmarkAnimation = QStringLiteral("assets/lottie/bookmark_lottie.json");
const QString kUzbekLatinTable = QStringLiteral("assets/languages/uz-UZ.json");
// The Cyrillic texts are kept under the name en-EN; translationTextsAreInTheirScript() holds the
// file to that script.
const QString kUzbekCyrillicTable = QStringLiteral("assets/languages/en-EN.json");
const QString kIntroductionDatabase = QStringLiteral("assets/kalvora.muqaddima.encrypted.db");
// Fonts are checked for presence, size and exact name only; no test here opens them.
const QStringList kFontAssets{"assets/fonts/Poppins-Regular.ttf", "assets/fonts/Poppins-Medium.ttf",
                              "assets/fonts/Poppins-SemiBold.ttf", "assets/fonts/MeQuran.ttf"};

// Every key the screens look up in the translation tables.
const QStringList kTranslationKeys{
    // account error codes and request failures
    "toast.tempUserNotFound",
    "toast.wrong_confirmation_code",
    "toast.unauthorized",
    "toast.wrong_user",
    "toast.user_exists",
    "toast.invalidUsername",
    "toast.badRequest",
    "toast.no_internet",
    "toast.serverError",
    // sign-in, registration and code confirmation
    "welcome",
    "phone_email",
    "phone_email_star",
    "password",
    "password_star",
    "reset_password",
    "login",
    "no_profile",
    "signup",
    "name",
    "toast.firstname_error",
    "lastname",
    "toast.lastname_error",
    "phone_number",
    "the_length_parol",
    "wrong_confirm_parol",
    "again_password",
    "yes_profile",
    "enter_code",
    "code_sent",
    "confirm",
    "retry",
    // password recovery and profile management
    "send",
    "new_password",
    "new_password_confirm",
    "change_login",
    "new_phone_email",
    "new_phone_email_star",
    "delete_login",
    // account button
    "exit_system",
};

// A parse error, a document that is not an object and an empty object all come back as an empty
// object. Callers either test for that or fail on the first value they look up.
QJsonObject readJsonObject(const QString &assetName) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AssetLoader::load(assetName), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Digits, spaces and punctuation belong to neither script, so they satisfy neither this test nor
// isLatinLetter() and may appear in any text.
bool isCyrillicLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Cyrillic;
}
bool isLatinLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Latin;
}
// Vowel signs such as U+064B have the script Inherited, because combining marks take the script of
// their base letter. Other combining marks count as Arabic here too: a Cyrillic letter written as
// a base plus U+0306 would be reported outside an <arabic> element. The Arabic comma U+060C has
// the script Common and is not accepted.
bool isArabic(QChar c) {
    return c.script() == QChar::Script_Arabic || c.script() == QChar::Script_Inherited;
}

// The text of an HTML fragment without its markup.
QString textOf(const QString &html) {
    // Each tag becomes a space so that words of neighbouring elements do not run together:
    // "<p>a</p><p>b</p>" gives " a  b ". Entities are not decoded, so the letters of "&nbsp;" stay
    // in the result as Latin letters.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString(html).replace(tag, QStringLiteral(" "));
}

} // namespace

class TestShippedAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void everyNamedAssetIsShipped_data();
    void everyNamedAssetIsShipped();
    void vectorPicturesRender_data();
    void vectorPicturesRender();
    void partnerLogoIsARealPicture();
    void bookmarkAnimationPlays();

    void translationTablesHaveTheSameKeys();
    void translationTablesCoverEveryKey_data();
    void translationTablesCoverEveryKey();
    void translationTextsAreInTheirScript_data();
    void translationTextsAreInTheirScript();

    void introductionHasSectionsWithTitlesAndText();
    void reviewsHaveTitlesAndText();
    void introductionTextsSurviveScriptConversion();

private:
    // Filled once by initTestCase() and only read afterwards. An empty list fails the size checks
    // of the tests that need it.
    QList<Muqaddima> _sections;
    QList<TaqrizModel> _reviews;
};

void TestShippedAssets::initTestCase() {
    // When a check in initTestCase() fails, Qt Test skips the test functions, so a wrong folder
    // gives one clear message instead of a failure for every asset.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DUSAR_ASSETS_ROOT"),
             "DUSAR_ASSETS_ROOT must point at the installed assets folder");
    QVERIFY2(QFileInfo(AssetLoader::root()).isDir(), qPrintable(AssetLoader::root()));
    // Read only after the folder is known to exist. waitFor() gives the finished result, so the
    // tests themselves need no waiting.
    _sections = dusar::waitFor(DbHelperDesktop::getMuqaddimaAsync());
    _reviews = dusar::waitFor(DbHelperDesktop::getTaqriz());
}

void TestShippedAssets::everyNamedAssetIsShipped_data() {
    QTest::addColumn<QString>("name");
    const QStringList all = kSvgAssets + kImageAssets + kFontAssets +
                            QStringList{kBookmarkAnimation, kUzbekLatinTable, kUzbekCyrillicTable,
                                        kIntroductionDatabase};
    // The asset name is also the row's tag, so a failure names the asset and a single one can be
    // run by that tag.
    for (const QString &name : all)
        QTest::newRow(qPrintable(name)) << name;
}

void TestShippedAssets::everyNamedAssetIsShipped() {
    QFETCH(QString, name);
    const QFileInfo file(AssetLoader::path(name));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY2(file.size() > 0, qPrintable(file.filePath()));
    // The name is matched exactly, also on file systems that ignore letter case.
    QCOMPARE(file.dir().entryList(QDir::Files).contains(file.fileName(), Qt::CaseSensitive), true);
}

void TestShippedAssets::vectorPicturesRender_data() {
    QTest::addColumn<QString>("name");
    for (const QString &name : kSvgAssets)
        QTest::newRow(qPrintable(name)) << name;
}

void TestShippedAssets::vectorPicturesRender() {
    QFETCH(QString, name);
    const QByteArray svg = AssetLoader::load(name);

    QXmlStreamReader xml(svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QString("svg"));
    QVERIFY2(!xml.attributes().value("viewBox").isEmpty(), "a picture must scale to any size");
    // Reads on to the end because an error further down, such as an unclosed element, shows only
    // when the reader gets there. atEnd() also turns true on an error, so the loop ends in both
    // cases.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the count below could include leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // More than 40 of the 4096 pixels, about one percent, must be touched. That is low enough for
    // thin line icons, yet it catches a picture that parses well but draws nothing.
    QVERIFY2(painted > 40, qPrintable(QString::number(painted)));
}

void TestShippedAssets::partnerLogoIsARealPicture() {
    QImage logo;
    // Naming the format makes a file of another type with a .png ending fail to load.
    QVERIFY(logo.loadFromData(AssetLoader::load(kImageAssets.first()), "PNG"));
    // Drawn at 140 x 140 design units; enough pixels for a large, dense screen.
    QVERIFY(logo.width() >= 280);
    QCOMPARE(logo.width(), logo.height());
    // The middle must be fully opaque, which a blank transparent picture would not be.
    QVERIFY(qAlpha(logo.pixel(logo.width() / 2, logo.height() / 2)) == 255);
}

void TestShippedAssets::bookmarkAnimationPlays() {
    const QJsonObject json = readJsonObject(kBookmarkAnimation);
    // In the Lottie format ip is the first frame and op the end of the range. If both are missing
    // they read as 0, and 0 > 0 fails as well.
    QVERIFY(json.value("op").toDouble() > json.value("ip").toDouble());
    QVERIFY(!json.value("layers").toArray().isEmpty());

    const QByteArray data = AssetLoader::load(kBookmarkAnimation);
    // The second argument is the key under which rlottie may cache the parsed animation.
    auto animation = rlottie::Animation::loadFromData(data.toStdString(), "bookmark_lottie");
    QVERIFY(animation);
    size_t width = 0, height = 0;
    animation->size(width, height);
    QVERIFY(width > 0 && height > 0);
    QVERIFY(animation->totalFrame() > 1);

    auto render = [&](size_t frame) {
        // Starts fully transparent, so a pixel with alpha above zero was painted by this frame.
        // The last Surface argument is the length of a row in bytes, four for each pixel.
        std::vector<uint32_t> pixels(width * height, 0);
        rlottie::Surface surface(pixels.data(), width, height, width * 4);
        animation->renderSync(frame, surface);
        return pixels;
    };
    auto firstPaintedRow = [&](const std::vector<uint32_t> &pixels) {
        // Pixels are stored row by row, so the first one with a non-zero alpha byte gives the
        // topmost painted row. With a width of 100, index 1234 lies in row 12. A frame with
        // nothing painted gives -1.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] >> 24)
                return qsizetype(i / width);
        return qsizetype(-1);
    };
    const auto rest = render(0);
    const auto raised = render(animation->totalFrame() / 2);
    // Both frames must have content before the rows are compared; an empty middle frame would give
    // -1 and pass as higher than any real row.
    QVERIFY2(firstPaintedRow(rest) >= 0, "the first frame is empty");
    QVERIFY2(firstPaintedRow(raised) >= 0, "the middle frame is empty");
    // The ribbon rises half-way through the loop.
    QVERIFY(firstPaintedRow(raised) < firstPaintedRow(rest));
}

void TestShippedAssets::translationTablesHaveTheSameKeys() {
    const QJsonObject latin = readJsonObject(kUzbekLatinTable);
    const QJsonObject cyrillic = readJsonObject(kUzbekCyrillicTable);
    // Two unreadable tables would have equal, empty key sets, so both must hold something before
    // the comparison means anything.
    QVERIFY2(!latin.isEmpty(), "uz-UZ.json is not a JSON object");
    QVERIFY2(!cyrillic.isEmpty(), "en-EN.json is not a JSON object");
    // keys() builds a new list on each call, and both iterators given to a set must come from the
    // same one.
    const QStringList latinList = latin.keys();
    const QStringList cyrillicList = cyrillic.keys();
    const QSet<QString> latinKeys(latinList.cbegin(), latinList.cend());
    const QSet<QString> cyrillicKeys(cyrillicList.cbegin(), cyrillicList.cend());
    // Taken in both directions, since one difference alone misses keys that only the other table
    // has. subtract() changes the set it is called on, hence the copies.
    QCOMPARE(QStringList(QSet(latinKeys).subtract(cyrillicKeys).values()), QStringList());
    QCOMPARE(QStringList(QSet(cyrillicKeys).subtract(latinKeys).values()), QStringList());
}

void TestShippedAssets::translationTablesCoverEveryKey_data() {
    QTest::addColumn<QString>("key");
    for (const QString &key : kTranslationKeys)
        QTest::newRow(qPrintable(key)) << key;
}

void TestShippedAssets::translationTablesCoverEveryKey() {
    QFETCH(QString, key);
    for (const QString &table : {kUzbekLatinTable, kUzbekCyrillicTable}) {
        // A missing key gives an undefined value, and so does a table that could not be read;
        // neither is a string, so both fail the next check.
        const QJsonValue text = readJsonObject(table).value(key);
        QVERIFY2(text.isString(), qPrintable(table + " lacks " + key));
        QVERIFY2(!text.toString().trimmed().isEmpty(), qPrintable(table + ": empty " + key));
    }
    // Through the localisation layer, as the screens look it up (a key without a text comes back
    // as the key itself).
    AppLocalization localization;
    localization.ensureInitialized();
    for (const auto &locale : AppLocalization::supportedLocales()) {
        localization.setLocale(locale);
        const QString text = localization.text(key);
        // A text identical to its key cannot be told from a missing one and fails too, so no table
        // may translate "login" as "login".
        QVERIFY2(text != key, qPrintable(locale.fileName() + ": " + key));
    }
}

void TestShippedAssets::translationTextsAreInTheirScript_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("cyrillic");
    QTest::newRow("uz-UZ is Latin") << kUzbekLatinTable << false;
    QTest::newRow("en-EN is Cyrillic") << kUzbekCyrillicTable << true;
}

void TestShippedAssets::translationTextsAreInTheirScript() {
    QFETCH(QString, table);
    QFETCH(bool, cyrillic);
    const QJsonObject json = readJsonObject(table);
    QVERIFY(!json.isEmpty());
    for (auto it = json.begin(); it != json.end(); ++it) {
        QVERIFY2(it.value().isString(), qPrintable(it.key()));
        const QString text = it.value().toString();
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(it.key()));
        int ownLetters = 0;
        for (const QChar c : text) {
            // One letter of the other script is enough to fail. In the Cyrillic table "Телефон ёки
            // email" would be rejected because of its last word.
            QVERIFY2(!(cyrillic ? isLatinLetter(c) : isCyrillicLetter(c)),
                     qPrintable(it.key() + ": " + text));
            ownLetters += (cyrillic ? isCyrillicLetter(c) : isLatinLetter(c)) ? 1 : 0;
        }
        // Without this a text of digits or punctuation alone, such as "123", would pass, as it
        // holds no foreign letter.
        QVERIFY2(ownLetters > 0, qPrintable(it.key() + ": " + text));
    }
}

void TestShippedAssets::introductionHasSectionsWithTitlesAndText() {
    QVERIFY2(_sections.size() >= 5, qPrintable(QString::number(_sections.size())));
    for (const Muqaddima &section : _sections) {
        // Checked before anything else because the lines below dereference the title, the last one
        // for its failure message.
        QVERIFY(section.uzTitle.has_value());
        QVERIFY(!section.uzTitle->trimmed().isEmpty());
        // Counted without the tags, so markup alone cannot reach 100 characters. trim only affects
        // the ends; spaces left by inner tags still count.
        QVERIFY2(textOf(section.content).trimmed().size() > 100, qPrintable(*section.uzTitle));
    }
}

void TestShippedAssets::reviewsHaveTitlesAndText() {
    // The reviews page cannot show a review without a title or a text.
    QVERIFY2(_reviews.size() >= 2, qPrintable(QString::number(_reviews.size())));
    for (const TaqrizModel &review : _reviews) {
        QVERIFY(review.uzTitle.has_value() && !review.uzTitle->trimmed().isEmpty());
        // The content of a review is optional, unlike that of a section, so its presence is
        // checked before it is dereferenced.
        QVERIFY(review.content.has_value());
        QVERIFY2(textOf(*review.content).trimmed().size() > 100, qPrintable(*review.uzTitle));
    }
}

void TestShippedAssets::introductionTextsSurviveScriptConversion() {
    // Shown texts pass through the script conversion: the Cyrillic direction rewrites Latin
    // letters, the ASCII apostrophe and the soft sign, so the Cyrillic source must hold none of
    // them outside markup. Arabic is allowed only inside <arabic> elements.
    QStringList texts;
    // A missing title goes in as an empty string, which passes every check below; presence is the
    // concern of the two tests before this one.
    for (const Muqaddima &section : _sections)
        texts << section.uzTitle.value_or(QString()) << section.content;
    for (const TaqrizModel &review : _reviews)
        texts << review.uzTitle.value_or(QString()) << review.content.value_or(QString());
    QVERIFY(!texts.isEmpty());

    // Captures the name of opening and closing tags alike, so "<p>" and "</p>" both give "p" and
    // "<br/>" gives "br", which is not allowed.
    static const QRegularExpression tag(QStringLiteral("</?([a-z]+)[^>]*>"));
    // The lazy match ends at the nearest closing tag, so two elements in one text are found
    // separately and the Cyrillic between them is not swallowed. The option lets an element run
    // over several lines.
    static const QRegularExpression arabicElement(QStringLiteral("<arabic>(.*?)</arabic>"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QSet<QString> allowedTags{"p", "b", "i", "arabic"};
    int arabicElements = 0;
    for (const QString &html : texts) {
        for (auto match = tag.globalMatch(html); match.hasNext();) {
            const QString name = match.next().captured(1);
            QVERIFY2(allowedTags.contains(name), qPrintable(name));
        }
        for (auto match = arabicElement.globalMatch(html); match.hasNext();) {
            const QString arabic = match.next().captured(1).trimmed();
            ++arabicElements;
            QVERIFY(!arabic.isEmpty());
            // White space is let through by name because its script is Common, which isArabic()
            // does not accept.
            for (const QChar c : arabic)
                QVERIFY2(c.isSpace() || isArabic(c), qPrintable(arabic));
        }
        // Whole <arabic> elements go first, with their contents. If textOf() ran before this, the
        // tags would be gone and the Arabic words would be left among the Cyrillic.
        const QString outsideArabic = QString(html).replace(arabicElement, QStringLiteral(" "));
        for (const QChar c : textOf(outsideArabic)) {
            QVERIFY2(!isLatinLetter(c) && !isArabic(c), qPrintable(html.left(80)));
            QVERIFY2(c != u'\'' && c != u'ь' && c != u'Ь', qPrintable(html.left(80)));
        }
    }
    // Makes sure the pattern really found elements; with no match at all, the checks on Arabic
    // text would have passed without running.
    QVERIFY(arabicElements >= 3);
}

DUSAR_TEST_MAIN(TestShippedAssets, QCoreApplication)
#include "test_shipped_assets.moc"
