// The sample-volume generator: the files it writes must read like downloaded volumes.
#include "support/child_process.h"
#include "support/test_env.h"

#include "db/db_helper_desktop.h"
#include "sample_volume.h"
#include "utils/extensions/string_extensions.h"

#include <QCryptographicHash>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// Every row of a table, each value tagged with its storage class, in stored order.
QStringList dumpTable(const QString &path, const char *table) {
    sqlite3 *raw = nullptr;
    QStringList rows;
    // Opened read-only, so a missing file is an error and is not created as an empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and that one has to be closed
        // as well; closing a null pointer does nothing.
        sqlite3_close(raw);
        return {QStringLiteral("cannot open")};
    }
    // Closes the connection on the early return below as well as at the end.
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM ") + table;
    if (sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot query")};
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // Read before the text: sqlite3_column_text may convert the value, and the type is
            // undefined after that.
            const int type = sqlite3_column_type(statement, i);
            // The integer 7 becomes "1:7", an empty text "3:" and a NULL "5:", so a change from
            // NULL to empty shows up in a comparison. For NULL the pointer is null and the length
            // 0, which gives an empty string.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            values << QString::number(type) + QLatin1Char(':') +
                          QString::fromUtf8(text, sqlite3_column_bytes(statement, i));
        }
        // Columns are joined with the control character U+001F; columnNames and the narrator test
        // split on the same character.
        rows << values.join(QChar(0x1F));
    }
    // Has to come before the connection closes: sqlite3_close refuses while a statement is still
    // open. The connection is closed when the function returns, after this line.
    sqlite3_finalize(statement);
    return rows;
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // A file that cannot be read gives this marker, so it differs from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("cannot open");
}

// SHA-256 of the rows of the volume of seed 42 with 2 kitaabs and 30 hadiths, as the generator
// wrote them once the translations began to name the narrators (before that, the rows were those
// of the raw sqlite writer the generator started as; naming the narrators changes only the texts
// that name one, as the choice is not drawn).
constexpr const char *kSeed42Rows =
    "82d37d93711f6256b7f29df4920d9fb08144f125eb871d8a367c986312359b1d";

// The order of the tables is part of the result: kSeed42Rows is the hash of these rows in this
// order, so adding or moving a table changes it.
QStringList dumpVolume(const QString &path) {
    QStringList all;
    for (const char *table :
         {"kalvora_kitaab", "kalvora_baab", "kalvora_hadith", "kalvora_muqaddima"})
        all << dumpTable(path, table);
    return all;
}

QStringList columnNames(const QString &path, const char *table) {
    QStringList names;
    for (const QString &row :
         dumpTable(path, (QByteArray("pragma_table_info('") + table + "')").constData()))
        names << row.split(QChar(0x1F)).value(1).mid(2);
    return names;
}

// The Arabic vowel and reading marks.
bool isHarakat(QChar c) {
    // Both bounds belong to the range; U+0670 lies outside it and is tested separately.
    return (c.unicode() >= 0x064B && c.unicode() <= 0x065F) || c.unicode() == 0x0670;
}

// Letters, digits, spaces and punctuation stay in their order, so the result can be compared
// directly with the stored unvowelled text.
QString withoutHarakat(const QString &text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (!isHarakat(c))
            plain += c;
    return plain;
}

// Whether every b, i, span, p, arabic and arabicnum element is closed in the right order.
bool balanced(const QString &html, QString *why) {
    // Group 1 holds the slash of a closing tag and group 2 the name in lower case; attributes are
    // skipped.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
    // Used as a stack. For "<b><i></b>" it holds b and i; the closing b takes off i, the names
    // differ, and the check fails.
    QStringList open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(2);
        // A line break has no closing tag and would otherwise stay on the stack.
        if (name == QLatin1String("br"))
            continue;
        if (match.captured(1).isEmpty()) {
            // The test for an empty list in the next branch must come first, since takeLast needs
            // an element. A match removes the opened tag as a side effect of the comparison.
            open << name;
        } else if (open.isEmpty() || open.takeLast() != name) {
            *why = QStringLiteral("stray </%1> in %2").arg(name, html.left(200));
            return false;
        }
    }
    // Written only on failure, so a caller has to pass a valid pointer but may reuse the same
    // string for several texts.
    if (!open.isEmpty())
        *why = QStringLiteral("<%1> left open in %2").arg(open.last(), html.left(200));
    return open.isEmpty();
}

// Works on a copy, since remove changes the string in place. The text between the tags is kept and
// entities are not decoded.
QString stripTags(const QString &html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    return text.remove(tag);
}

// The order of the fields matters: readVolume fills them by position.
struct Volume {
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
    QList<Muqaddima> muqaddima;
};

Volume readVolume(const QString &path) {
    // The getters take no path, so the file has to be opened before they are called. The rows are
    // kept in the returned lists, and _fullVolume stays in use after other files are opened.
    DbHelperDesktop::openVolumeFile(path);
    return {DbHelperDesktop::getkitab(), DbHelperDesktop::getSections(),
            DbHelperDesktop::getHadisList(), DbHelperDesktop::getBookMuqaddima()};
}

// The hadiths the reading screens count for baab B: those of B's kitaab whose id_baab is B's id.
QHash<qint64, int> hadithsPerBaab(const Volume &volume) {
    QHash<qint64, qint64> kitaabOfBaab;
    QHash<qint64, int> counts;
    for (const auto &baab : volume.baabs) {
        kitaabOfBaab.insert(baab.id, baab.idKitaab);
        // Starting each baab at 0 keeps those without hadiths in the result;
        // fullSizeHasTheShapeOfACollection counts these zeros.
        counts.insert(baab.id, 0);
    }
    // An empty idKitaab equals no number, not even the fallback -1 for an unknown baab, so a
    // hadith without a kitaab is not counted. Hadiths with id_baab 0 are left out because they
    // belong to no baab.
    for (const auto &hadith : volume.hadiths)
        if (hadith.idBaab != 0 && hadith.idKitaab == kitaabOfBaab.value(hadith.idBaab, -1))
            ++counts[hadith.idBaab];
    return counts;
}

} // namespace

class TestMakeVolume : public QObject {
    Q_OBJECT

private:
    // Shared by all tests, so a test that writes a volume uses a file name of its own.
    QTemporaryDir _dir;
    // Seed 7, 6 kitaabs and 400 hadiths; sameSeedSameRows repeats these options and has to follow
    // if they change.
    QString _small;
    // Made with the default options, which fullSizeHasTheShapeOfACollection expects to mean 80
    // kitaabs and 7500 hadiths.
    QString _full;
    VolumeSummary _fullSummary;
    // Read once, because loading 7500 hadiths for each test would be slow; the tests do not change
    // it.
    Volume _fullVolume;

    QString path(const QString &name) const { return _dir.filePath(name); }

    QString cli() const {
        return qEnvironmentVariable("DUSAR_BIN_DIR") + QStringLiteral("/dusarkalvora-cli");
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        _small = path(QStringLiteral("small.db"));
        QString error;
        // The options are given in the order seed, kitaabs, hadiths.
        QVERIFY2(generateVolume(_small, {7, 6, 400}, &error), qPrintable(error));
        _full = path(QStringLiteral("full.db"));
        QVERIFY2(generateVolume(_full, VolumeOptions(), &error, &_fullSummary), qPrintable(error));
        _fullVolume = readVolume(_full);
    }

    void opensAsAVolume() {
        const Volume volume = readVolume(_small);
        QCOMPARE(volume.kitaabs.size(), 6);
        QCOMPARE(volume.hadiths.size(), 400);
        QVERIFY(!volume.baabs.isEmpty());
        QVERIFY(!volume.muqaddima.isEmpty());
        // An introduction section needs a title that is not NULL and a text with more than white
        // space.
        for (const auto &section : volume.muqaddima) {
            QVERIFY(section.uzTitle.has_value());
            QVERIFY(!section.content.trimmed().isEmpty());
        }
    }

    // The lists are compared whole, so an extra, missing or moved column fails as well as a
    // renamed one.
    void hasExactlyTheListedColumns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("kitaab") << "kalvora_kitaab" << QStringList{"id",       "ar_title",
                                                                   "uz_title", "uz_title_plain",
                                                                   "content",  "kitaab_number"};
        QTest::newRow("baab") << "kalvora_baab"
                              << QStringList{"id",         "id_kitaab",      "ar_title",
                                             "uz_title",   "uz_title_plain", "content",
                                             "baab_number"};
        QTest::newRow("hadith") << "kalvora_hadith"
                                << QStringList{"id",        "id_baab",    "id_kitaab",
                                               "hadis_nr",  "ar_content", "ar_content_harakatsiz",
                                               "uz_content"};
        QTest::newRow("muqaddima")
            << "kalvora_muqaddima" << QStringList{"id", "uz_title", "content"};
    }
    void hasExactlyTheListedColumns() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // The temporary byte array lives until the end of the whole call, so the pointer taken
        // from it stays valid inside columnNames.
        QCOMPARE(columnNames(_small, table.toUtf8().constData()), columns);
    }

    void sameSeedSameRows() {
        const QString again = path(QStringLiteral("again.db"));
        QVERIFY(generateVolume(again, {7, 6, 400}));
        const QStringList first = dumpVolume(_small);
        // Two failed dumps would also be equal, with one error row per table. A real dump has the
        // 400 hadiths plus the rows of the other tables.
        QVERIFY(first.size() > 400);
        QCOMPARE(dumpVolume(again), first);
    }

    // The same options give the same file, byte for byte, and rows that were fixed once: a change
    // that reorders the draws (or the statements) shows here.
    void sameSeedSameBytes() {
        const QString first = path(QStringLiteral("bytes-1.db"));
        const QString second = path(QStringLiteral("bytes-2.db"));
        // kSeed42Rows belongs to exactly these options: seed 42, 2 kitaabs, 30 hadiths.
        QVERIFY(generateVolume(first, {42, 2, 30}));
        QVERIFY(generateVolume(second, {42, 2, 30}));
        QCOMPARE(fileBytes(second), fileBytes(first));
        // The fixed hash covers the rows and not the file, since SQLite also stores its library
        // version in the file header. The type tags, the separators and the line breaks between
        // rows go into the hash, so changing dumpTable changes it too.
        const QByteArray rows = dumpVolume(first).join(QLatin1Char('\n')).toUtf8();
        QCOMPARE(QCryptographicHash::hash(rows, QCryptographicHash::Sha256).toHex(),
                 QByteArray(kSeed42Rows));
    }

    void otherSeedOtherRows() {
        const QString other = path(QStringLiteral("other.db"));
        QVERIFY(generateVolume(other, {8, 6, 400}));
        const QStringList a = dumpTable(_small, "kalvora_hadith");
        const QStringList b = dumpTable(other, "kalvora_hadith");
        // The seed changes the content but not the number of rows; equal sizes also keep the index
        // into b in range below.
        QCOMPARE(b.size(), a.size());
        int same = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            same += a[i] == b[i];
        // Rows are compared at the same position. With 400 rows, at most 39 may be equal.
        QVERIFY2(same < a.size() / 10, qPrintable(QString::number(same)));
    }

    void baabTitlesCarryTheirNumber() {
        // For a title that starts with "12-БОБ." the first group is 12, which has to equal the
        // stored baab number.
        static const QRegularExpression prefix(QStringLiteral("^([0-9]+)-БОБ\\.\\s*"));
        static const QRegularExpression asciiDigits(QStringLiteral("[0-9]+"));
        const Volume &volume = _fullVolume;
        QHash<qint64, qint64> lastNumber;
        for (const auto &baab : volume.baabs) {
            QVERIFY(baab.uzTitlePlain.has_value());
            const auto match = prefix.match(*baab.uzTitlePlain);
            QVERIFY2(match.hasMatch(), qPrintable(*baab.uzTitlePlain));
            // The type is checked first, because toLongLong would also accept the number stored as
            // text and hide the difference.
            QCOMPARE(baab.baabNumber.typeId(), QMetaType::LongLong);
            QCOMPARE(match.captured(1).toLongLong(), baab.baabNumber.toLongLong());
            // Removing the prefix must leave a real title: not empty, and without a second БОБ.
            const QString title = StringExtensions::removeBob(*baab.uzTitlePlain);
            QVERIFY(!title.isEmpty());
            QVERIFY(!title.contains(QStringLiteral("БОБ")));
            // The screen wraps the digits in its own "numbers" spans; the stored title has bare
            // ASCII digits.
            QVERIFY(baab.arTitle.has_value());
            QVERIFY(baab.arTitle->contains(asciiDigits));
            QVERIFY(!baab.arTitle->contains(QLatin1Char('<')));
            // Numbered 1, 2, 3... within each kitaab.
            QCOMPARE(baab.baabNumber.toLongLong(), lastNumber.value(baab.idKitaab) + 1);
            lastNumber[baab.idKitaab] = baab.baabNumber.toLongLong();
        }
    }

    void linksPointAtExistingRows_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("small") << QStringLiteral("small.db");
        QTest::newRow("full") << QStringLiteral("full.db");
    }
    void linksPointAtExistingRows() {
        QFETCH(QString, file);
        // The full volume is already in memory; the small one is read again.
        const Volume volume =
            file == QLatin1String("full.db") ? _fullVolume : readVolume(path(file));
        QSet<qint64> kitaabIds, kitaabNumbers;
        for (const auto &kitaab : volume.kitaabs) {
            kitaabIds.insert(kitaab.id);
            kitaabNumbers.insert(kitaab.kitaabNumber);
        }
        // Ids and numbers differ, so code that mixes them up is caught by the data.
        QVERIFY(!kitaabIds.intersects(kitaabNumbers));
        QHash<qint64, qint64> kitaabOfBaab;
        for (const auto &baab : volume.baabs) {
            QVERIFY2(kitaabIds.contains(baab.idKitaab), qPrintable(QString::number(baab.id)));
            kitaabOfBaab.insert(baab.id, baab.idKitaab);
        }
        int direct = 0, withoutKitaab = 0;
        for (const auto &hadith : volume.hadiths) {
            // Three kinds of link occur. Without id_kitaab the baab alone gives the place. With
            // id_baab 0 the hadith hangs directly on a kitaab, and id_kitaab then holds the
            // kitaab's number, not its id. Otherwise both ids are set and must agree.
            if (!hadith.idKitaab) {
                ++withoutKitaab;
                QVERIFY(kitaabOfBaab.contains(hadith.idBaab));
            } else if (hadith.idBaab == 0) {
                ++direct;
                QVERIFY2(kitaabNumbers.contains(*hadith.idKitaab), qPrintable(hadith.hadisNr));
            } else {
                QVERIFY2(kitaabOfBaab.contains(hadith.idBaab), qPrintable(hadith.hadisNr));
                // The kitaab named by the hadith must be the one that owns its baab; two ids that
                // merely exist are not enough.
                QCOMPARE(*hadith.idKitaab, kitaabOfBaab.value(hadith.idBaab));
            }
        }
        // Both special kinds must occur in both volumes, or the branches above would pass without
        // having been run.
        QVERIFY(direct > 0);
        QVERIFY(withoutKitaab > 0);
        // At most one in a hundred, plus one so that a small volume may have one at all: 5 of 400,
        // or 76 of 7500.
        QVERIFY2(withoutKitaab <= volume.hadiths.size() / 100 + 1,
                 qPrintable(QString::number(withoutKitaab)));
    }

    void hadithsAreNumberedInRowOrder() {
        const Volume &volume = _fullVolume;
        QSet<qint64> ids;
        for (qsizetype i = 0; i < volume.hadiths.size(); ++i) {
            // The numbers run through the whole volume and do not restart in a kitaab: row 0 is
            // "1" and the last of 7500 is "7500".
            QCOMPARE(volume.hadiths[i].hadisNr, QString::number(i + 1));
            QVERIFY(!ids.contains(volume.hadiths[i].id));
            ids.insert(volume.hadiths[i].id);
        }
    }

    void unvowelledTextIsTheVowelledOneWithoutMarks() {
        const Volume &volume = _fullVolume;
        for (const auto &hadith : volume.hadiths) {
            const QString plain = withoutHarakat(hadith.arContent);
            // The plain text must be shorter, which proves that there was at least one mark to
            // remove. Otherwise two equal texts without marks would pass.
            QVERIFY2(plain.size() < hadith.arContent.size(), qPrintable(hadith.hadisNr));
            QCOMPARE(hadith.arContentHarakatsiz, plain);
            // Catches marks that isHarakat does not know: they would stay in both texts, and the
            // comparison above would still succeed.
            const bool marked =
                std::any_of(hadith.arContentHarakatsiz.cbegin(), hadith.arContentHarakatsiz.cend(),
                            [](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
            QVERIFY2(!marked, qPrintable(hadith.hadisNr));
            // The printed number leads the Arabic text, in ASCII digits.
            QVERIFY(hadith.arContent.startsWith(hadith.hadisNr + QStringLiteral(" - ")));
        }
    }

    // The translations name the narrators of the shipped narrator database, so that the narrators
    // page of a demo finds their hadiths; one narrator is left out, as named in no hadith.
    void translationsNameTheShippedNarrators() {
        // DUSAR_ASSET_DIR is a string literal set by the build, joined to the file name at compile
        // time.
        const QString asset = QStringLiteral(DUSAR_ASSET_DIR "/sarvona_with_roviys.db");
        QStringList names;
        for (const QString &row : dumpTable(asset, "roviy")) {
            const QStringList values = row.split(QChar(0x1F));
            // Storage class 3 is text; a narrator without a name has none.
            if (values.value(1).startsWith(QStringLiteral("3:")))
                names << values.value(1).mid(2);
        }
        // If the database cannot be read, the dump is a single row without columns, the list stays
        // empty and the test stops here.
        QVERIFY(names.size() >= 10);
        // Makes sure that the narrator expected in no hadith is really in the database; otherwise
        // its count of 0 would prove nothing.
        QVERIFY(names.contains(QStringLiteral("Зубайда бинт Асад")));
        QHash<QString, int> named;
        int naming = 0;
        for (const auto &hadith : _fullVolume.hadiths) {
            bool any = false;
            for (const QString &name : names) {
                // A plain substring search: a name contained in a longer one is counted for both.
                if (hadith.uzContent.contains(name)) {
                    ++named[name];
                    any = true;
                }
            }
            // Adds one per hadith however many names it contains, while named counts each name
            // separately.
            naming += any;
        }
        for (const QString &name : names) {
            if (name == QStringLiteral("Зубайда бинт Асад"))
                QCOMPARE(named.value(name), 0);
            else
                QVERIFY2(named.value(name) > 0, qPrintable(name));
        }
        const int n = int(_fullVolume.hadiths.size());
        // With 7500 hadiths, between 1501 and 3749 must name a narrator.
        QVERIFY2(naming > n / 5 && naming < n / 2, qPrintable(QString::number(naming)));
    }

    void uzbekTextIsCyrillicHtml() {
        const Volume &volume = _fullVolume;
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QString all;
        int prophet = 0, bold = 0, italic = 0, span = 0;
        for (const auto &hadith : volume.hadiths) {
            QString why;
            // The message is filled by balanced before QVERIFY2 reads it, since the macro needs it
            // only after the check has failed.
            QVERIFY2(balanced(hadith.uzContent, &why), qPrintable(why));
            // The tags are removed first because their names are Latin letters. A Latin letter in
            // an undecoded entity would still fail the test.
            const QString text = stripTags(hadith.uzContent);
            if (text.contains(latin))
                QFAIL(qPrintable(QStringLiteral("Latin letters in: ") + text));
            // Each bool adds 0 or 1, so these count hadiths and not occurrences. The phrase is
            // searched in the stripped text, where a tag inside it cannot hide it, while the next
            // three look for the tags themselves.
            prophet += text.contains(QStringLiteral("Расулуллоҳ соллаллоҳу алайҳи васаллам"));
            bold += hadith.uzContent.contains(QStringLiteral("<b>"));
            italic += hadith.uzContent.contains(QStringLiteral("<i>"));
            span += hadith.uzContent.contains(QStringLiteral("<span"));
            all += text;
        }
        // Looked up in all translations together, since a single one need not contain each letter.
        for (const QString &letter : {QStringLiteral("ў"), QStringLiteral("қ"), QStringLiteral("ғ"),
                                      QStringLiteral("ҳ"), QStringLiteral("ъ")})
            QVERIFY2(all.contains(letter), qPrintable(letter));
        const int n = int(volume.hadiths.size());
        // The limits follow from the size: of 7500 hadiths more than 750 must contain the phrase,
        // and not all of them may.
        QVERIFY(prophet > n / 10 && prophet < n);
        QVERIFY(bold == n); // every translation starts with its bold number
        QVERIFY(italic > n / 20 && italic < n);
        QVERIFY(span > n / 20 && span < n);
    }

    void introductionsArePresentEmptyOrNull() {
        const Volume &volume = _fullVolume;
        int present = 0, empty = 0, null = 0, arabic = 0;
        QString why;
        for (const auto &kitaab : volume.kitaabs) {
            QVERIFY(kitaab.uzTitlePlain.has_value() && !kitaab.uzTitlePlain->trimmed().isEmpty());
            // NULL and empty text are different cases, counted separately. This test also has to
            // come before the content is dereferenced.
            if (!kitaab.content) {
                ++null;
                continue;
            }
            if (kitaab.content->isEmpty()) {
                ++empty;
                continue;
            }
            ++present;
            arabic += kitaab.content->contains(QStringLiteral("<arabic>"));
            QVERIFY2(balanced(*kitaab.content, &why), qPrintable(why));
        }
        // Each of the three states must occur, and at least one introduction must quote Arabic, so
        // that a reader of the data meets them all.
        QVERIFY(present > 0 && empty > 0 && null > 0 && arabic > 0);

        int prefaces = 0;
        QSet<QString> tags;
        // Matches opening and closing tags alike and takes the name alone; the set keeps one entry
        // for both.
        static const QRegularExpression tag(QStringLiteral("</?([a-z]+)"));
        for (const auto &baab : volume.baabs) {
            if (baab.content.isEmpty())
                continue;
            ++prefaces;
            QVERIFY2(balanced(baab.content, &why), qPrintable(why));
            for (auto it = tag.globalMatch(baab.content); it.hasNext();)
                tags.insert(it.next().captured(1));
        }
        // Some baabs must have a preface and some must not.
        QVERIFY(prefaces > 0 && prefaces < volume.baabs.size());
        const QSet<QString> allowed{"p", "arabic", "arabicnum", "b"};
        // The difference holds the names that are not allowed, and the message prints them. A br
        // fails here, although balanced skips it.
        QVERIFY2((tags - allowed).isEmpty(),
                 qPrintable(QStringList((tags - allowed).values()).join(' ')));
        QVERIFY(tags.contains("arabic") && tags.contains("arabicnum") && tags.contains("p"));

        for (const auto &section : volume.muqaddima)
            QVERIFY2(balanced(section.content, &why), qPrintable(why));
    }

    void fullSizeHasTheShapeOfACollection() {
        QCOMPARE(_fullSummary.kitaabs, 80);
        QCOMPARE(_fullSummary.hadiths, 7500);
        // The size of the text is held between 22 and 28 million bytes, so that a change to the
        // texts cannot quietly shrink or inflate the volume.
        QVERIFY2(_fullSummary.textBytes > 22'000'000 && _fullSummary.textBytes < 28'000'000,
                 qPrintable(QString::number(_fullSummary.textBytes)));

        const Volume &volume = _fullVolume;
        QCOMPARE(volume.hadiths.size(), 7500);
        QCOMPARE(int(volume.baabs.size()), _fullSummary.baabs);
        qint64 bytes = 0;
        // Counted again from the rows as read back, over the three hadith texts alone, hence the
        // lower limit of 20 million.
        for (const auto &h : volume.hadiths)
            bytes += h.arContent.toUtf8().size() + h.arContentHarakatsiz.toUtf8().size() +
                     h.uzContent.toUtf8().size();
        QVERIFY2(bytes > 20'000'000, qPrintable(QString::number(bytes)));

        // Contains an entry for each baab, including those with 0 hadiths.
        const QHash<qint64, int> counts = hadithsPerBaab(volume);
        int largest = 0, single = 0, none = 0;
        for (const int count : counts) {
            largest = std::max(largest, count);
            single += count == 1;
            none += count == 0;
        }
        // One baab has to be very large, around 300 hadiths, while more than a quarter hold a
        // single one and at least one holds none.
        QVERIFY2(largest >= 280 && largest <= 320, qPrintable(QString::number(largest)));
        QVERIFY(single > int(counts.size()) / 4);
        QVERIFY(none > 0);

        // One kitaab has no baabs at all: only an introduction and direct hadiths.
        QSet<qint64> withBaabs;
        for (const auto &baab : volume.baabs)
            withBaabs.insert(baab.idKitaab);
        bool found = false;
        for (const auto &kitaab : volume.kitaabs) {
            // What follows is checked for each kitaab without baabs, and found makes sure that
            // there is at least one.
            if (withBaabs.contains(kitaab.id))
                continue;
            QVERIFY(kitaab.content && !kitaab.content->trimmed().isEmpty());
            const auto direct = std::count_if(
                volume.hadiths.cbegin(), volume.hadiths.cend(), [&](const HadithModel &h) {
                    // Direct hadiths refer to the kitaab by its number; comparing with the id
                    // would find none of them, as ids and numbers do not overlap.
                    return h.idBaab == 0 && h.idKitaab == kitaab.kitaabNumber;
                });
            QVERIFY(direct > 0);
            found = true;
        }
        QVERIFY(found);
    }

    // The edges of the accepted sizes: a volume without hadiths is valid, and so is one with fewer
    // hadiths than kitaabs.
    void sizeOptions_data() {
        QTest::addColumn<int>("kitaabs");
        QTest::addColumn<int>("hadiths");
        QTest::newRow("empty") << 1 << 0;
        QTest::newRow("one hadith") << 1 << 1;
        QTest::newRow("two kitaabs") << 2 << 10;
        QTest::newRow("three kitaabs") << 3 << 60;
        QTest::newRow("more kitaabs than hadiths") << 50 << 30;
        QTest::newRow("more kitaabs than titles") << 120 << 900;
    }
    void sizeOptions() {
        QFETCH(int, kitaabs);
        QFETCH(int, hadiths);
        const QString file = path(QStringLiteral("size-%1-%2.db").arg(kitaabs).arg(hadiths));
        VolumeSummary summary;
        QString error;
        QVERIFY2(generateVolume(file, {3, kitaabs, hadiths}, &error, &summary), qPrintable(error));
        const Volume volume = readVolume(file);
        QCOMPARE(volume.kitaabs.size(), kitaabs);
        QCOMPARE(volume.hadiths.size(), hadiths);
        QCOMPARE(summary.hadiths, hadiths);
        QCOMPARE(int(volume.baabs.size()), summary.baabs);
        QSet<QString> titles;
        for (const auto &kitaab : volume.kitaabs)
            titles.insert(*kitaab.uzTitlePlain);
        // A set drops duplicates, so equal sizes mean that no two kitaabs share a title, even with
        // 120 of them.
        QCOMPARE(titles.size(), kitaabs);
        // No file with the added .part ending may remain beside the finished volume.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    }

    void outOfRangeSizesAreRefused() {
        const QString file = path(QStringLiteral("refused.db"));
        QString error;
        // One kitaab and no hadiths are accepted by sizeOptions, so 0 kitaabs and -1 hadiths are
        // the first values outside the range.
        QVERIFY(!generateVolume(file, {1, 0, 10}, &error));
        QVERIFY(!error.isEmpty());
        // Called without an error string: the refusal must not depend on having a place for the
        // message.
        QVERIFY(!generateVolume(file, {1, 3, -1}));
        QVERIFY(!QFile::exists(file));
    }

    void replacesAnExistingFile() {
        const QString file = path(QStringLiteral("replaced.db"));
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        // Closing writes the buffered text to disk, so the generator really meets a file that is
        // no database.
        junk.close();
        QVERIFY(generateVolume(file, {5, 2, 20}));
        QCOMPARE(readVolume(file).hadiths.size(), 20);
    }

    void failsWhereItCannotWrite() {
        const QString file = path(QStringLiteral("missing/folder/volume.db"));
        QString error;
        // The parent folder does not exist and must not be created; the message has to name the
        // path.
        QVERIFY(!generateVolume(file, {1, 2, 20}, &error));
        QVERIFY2(error.contains(QStringLiteral("missing/folder")), qPrintable(error));
        QVERIFY(!QFile::exists(file));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // A placeholder, because the real path is built from the row's name and is known only when
        // the row runs.
        const QString out = QStringLiteral("@OUT@");
        QTest::newRow("small volume")
            << QStringList{"--out", out, "--seed", "11", "--kitaabs", "4", "--hadiths", "120"} << 0;
        QTest::newRow("equals form")
            << QStringList{"--out=" + out, "--seed=11", "--kitaabs=4", "--hadiths=120"} << 0;
        QTest::newRow("no arguments") << QStringList{} << 2;
        QTest::newRow("no out") << QStringList{"--seed", "1"} << 2;
        QTest::newRow("no seed") << QStringList{"--out", out} << 2;
        QTest::newRow("seed not a number") << QStringList{"--out", out, "--seed", "abc"} << 2;
        QTest::newRow("negative seed") << QStringList{"--out", out, "--seed", "-1"} << 2;
        // Twenty nines exceed the largest unsigned 64-bit number, 18446744073709551615.
        QTest::newRow("seed too large")
            << QStringList{"--out", out, "--seed", "99999999999999999999"} << 2;
        QTest::newRow("no kitaabs")
            << QStringList{"--out", out, "--seed", "1", "--kitaabs", "0"} << 2;
        QTest::newRow("negative hadiths")
            << QStringList{"--out", out, "--seed", "1", "--hadiths", "-5"} << 2;
        QTest::newRow("too many hadiths")
            << QStringList{"--out", out, "--seed", "1", "--hadiths", "2000000"} << 2;
        QTest::newRow("unknown option")
            << QStringList{"--out", out, "--seed", "1", "--size", "3"} << 2;
        QTest::newRow("value missing") << QStringList{"--seed", "1", "--out"} << 2;
        QTest::newRow("seed twice") << QStringList{"--out", out, "--seed", "1", "--seed", "2"} << 2;
        // The arguments are valid and the writing fails, so the code is 1 and not the 2 of a wrong
        // command line.
        QTest::newRow("unwritable")
            << QStringList{"--out", "@DIR@/no/such/folder/v.db", "--seed", "1", "--hadiths", "10"}
            << 1;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        // The row's name in the file name keeps a volume left by one row from being taken for the
        // output of another.
        const QString out = path(QStringLiteral("cli-%1.db").arg(QTest::currentDataTag()));
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("@OUT@"), out)
                .replace(QStringLiteral("@DIR@"), _dir.path());

        QProcess process;
        test_process::start(process, cli(), QStringList{QStringLiteral("make-volume")} + arguments);
        QVERIFY2(process.waitForFinished(60000), qPrintable(process.errorString()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString stderrText = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == exitCode, qPrintable(stderrText));
        // Standard output stays empty on success as well as on failure; messages go to standard
        // error.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        if (exitCode != 0) {
            QVERIFY(!QFile::exists(out));
            QVERIFY(!stderrText.isEmpty());
            // Wrong arguments must show the usage; a failed write needs just some message.
            if (exitCode == 2)
                QVERIFY2(stderrText.contains(QStringLiteral("usage:")), qPrintable(stderrText));
            return;
        }
        // A successful run reports exactly one line, on standard error.
        QCOMPARE(stderrText.count(QLatin1Char('\n')), 1);
        // The program writes the same rows as the library for the same options.
        const QString reference = path(QStringLiteral("cli-reference.db"));
        // Has to match the options of both successful rows: seed 11, 4 kitaabs, 120 hadiths.
        QVERIFY(generateVolume(reference, {11, 4, 120}));
        QCOMPARE(dumpVolume(out), dumpVolume(reference));
        QCOMPARE(readVolume(out).kitaabs.size(), 4);
    }
};

DUSAR_TEST_MAIN(TestMakeVolume, QCoreApplication)

#include "test_make_volume.moc"
