/*
 * Draws the plan of a sample volume, creates the four tables and fills them in one transaction. A
 * single generator, started from the seed, feeds the plan and then the kitaabs, baabs, hadiths and
 * introduction sections in that order, so a draw added to an early table changes the later ones.
 * Insert binds the texts without copying them and counts their bytes for the summary. Errors leave
 * as exceptions.
 */
#include "volume_writer.h"

#include "sample_rng.h"
#include "text_builders.h"
#include "volume_plan.h"
#include "word_tables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace sample_volume {

namespace {

// A prepared insert; a failure of any step throws.
class Insert {
public:
    Insert(SQLite::Database &db, const char *sql) : _statement(db, sql) {}

    Insert &integer(int index, std::int64_t value) {
        _statement.bind(index, value);
        return *this;
    }
    // Binding an index without a value stores SQL NULL.
    Insert &null(int index) {
        _statement.bind(index);
        return *this;
    }
    // The text must live until run().
    Insert &text(int index, const std::string &value) {
        _statement.bindNoCopy(index, value);
        _bytes += static_cast<std::int64_t>(value.size());
        return *this;
    }
    // The reset is needed before the next row can be bound. Clearing drops the pointers to the
    // caller's strings, which may change or go away after this call.
    void run() {
        _statement.exec();
        _statement.reset();
        _statement.clearBindings();
    }
    std::int64_t bytes() const { return _bytes; }

private:
    SQLite::Statement _statement;
    std::int64_t _bytes = 0;
};

// The inserts below give values by position without column names, so a change to the column order
// here has to be matched by their parameter numbers. In kalvora_hadith only id_kitaab may be null,
// so a direct hadith needs a 0 in id_baab.
constexpr const char *kSchema =
    "CREATE TABLE kalvora_kitaab (id INTEGER PRIMARY KEY, ar_title TEXT, uz_title TEXT, "
    "uz_title_plain TEXT, content TEXT, kitaab_number INTEGER NOT NULL);"
    "CREATE TABLE kalvora_baab (id INTEGER PRIMARY KEY, id_kitaab INTEGER NOT NULL, "
    "ar_title TEXT, uz_title TEXT, uz_title_plain TEXT, content TEXT NOT NULL, "
    "baab_number INTEGER);"
    "CREATE TABLE kalvora_hadith (id INTEGER PRIMARY KEY, id_baab INTEGER NOT NULL, "
    "id_kitaab INTEGER, hadis_nr TEXT NOT NULL, ar_content TEXT NOT NULL, "
    "ar_content_harakatsiz TEXT NOT NULL, uz_content TEXT NOT NULL);"
    "CREATE TABLE kalvora_muqaddima (id INTEGER PRIMARY KEY, uz_title TEXT, "
    "content TEXT NOT NULL);";

} // namespace

void writeVolume(SQLite::Database &db, const VolumeOptions &options, VolumeSummary &summary) {
    Rng rng(options.seed);
    const VolumePlan plan = planVolume(rng, options.kitaabs, options.hadiths);

    // Has to come before BEGIN, since SQLite can't switch the journal mode inside a transaction.
    // Without a journal there is no rollback; generateVolume() deletes the partial file after an
    // exception instead.
    db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // Without one transaction around all rows, each insert would be committed by itself, which is
    // far slower.
    db.exec("BEGIN");
    db.exec(kSchema);

    // Kitaab ids and kitaab numbers never coincide, so a reader that confuses the two (direct
    // hadiths carry the number, not the id) shows wrong lists at once.
    const auto kitaabId = [&](int k) { return std::int64_t(options.kitaabs) + k + 1; };
    // With 80 kitaabs the numbers run from 1 to 80 and the ids from 81 to 160.
    const auto kitaabNumber = [](int k) { return std::int64_t(k) + 1; };

    std::int64_t bytes = 0;
    {
        Insert insert(db, "INSERT INTO kalvora_kitaab VALUES (?, ?, ?, ?, ?, ?)");
        constexpr int titleCount = static_cast<int>(std::size(kKitaabTitles));
        for (int k = 0; k < options.kitaabs; ++k) {
            const Pair &title = kKitaabTitles[k % titleCount];
            std::string ar = title.ar;
            std::string plain = title.uz;
            // When the titles run out they start over with a part number; the first reuse of a
            // title is part 2.
            if (k >= titleCount) {
                const int part = k / titleCount + 1;
                ar += " (" + std::to_string(part) + ")";
                plain += " (" + std::to_string(part) + "-қисм)";
            }
            const std::string uzTitle = "<b>" + plain + "</b>";
            // Decides between three forms of content: below 55 an introduction, 55 to 79 an empty
            // string, from 80 a NULL. It is drawn for kNoBaabKitaab too, which gets its
            // introduction whatever the value.
            const int p = rng.below(100);
            const bool introduction = (options.kitaabs >= 3 && k == kNoBaabKitaab) || p < 55;
            const std::string content =
                introduction ? kitaabIntroduction(rng, plain.c_str()) : std::string();
            insert.integer(1, kitaabId(k)).text(2, ar).text(3, uzTitle).text(4, plain);
            if (introduction || p < 80)
                insert.text(5, content);
            else
                insert.null(5);
            insert.integer(6, kitaabNumber(k)).run();
        }
        bytes += insert.bytes();
    }
    {
        Insert insert(db, "INSERT INTO kalvora_baab VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (std::size_t b = 0; b < plan.baabs.size(); ++b) {
            const BaabPlan &baab = plan.baabs[b];
            const Pair &topic = rng.pick(kBaabTopics);
            std::string ar = std::to_string(baab.number) + " - بَابُ " + topic.ar;
            if (rng.percent(12)) {
                ar += ' ';
                ar += rng.pick(kVerses).reference;
            }
            const std::string prefix = std::to_string(baab.number) + "-БОБ.";
            const std::string uzTitle = "<b>" + prefix + "</b> " + topic.uz;
            const std::string plain = prefix + " " + topic.uz;
            const std::string preface = baabPreface(rng);
            // Ids follow the plan's order from 1; the hadith rows below rely on that when they
            // store baab + 1.
            insert.integer(1, std::int64_t(b) + 1)
                .integer(2, kitaabId(baab.kitaab))
                .text(3, ar)
                .text(4, uzTitle)
                .text(5, plain)
                .text(6, preface)
                .integer(7, baab.number)
                .run();
        }
        bytes += insert.bytes();
    }
    {
        Insert insert(db, "INSERT INTO kalvora_hadith VALUES (?, ?, ?, ?, ?, ?, ?)");
        // One object for all rows, to reuse its buffers. That works with the uncopied binding
        // because run() lets go of the strings before the next buildHadith() call rewrites them.
        HadithText text;
        for (std::size_t h = 0; h < plan.hadiths.size(); ++h) {
            const HadithPlan &hadith = plan.hadiths[h];
            const int number = static_cast<int>(h) + 1;
            buildHadith(rng, number, text);
            const std::string hadisNr = std::to_string(number);
            insert.integer(1, number).integer(2, hadith.baab < 0 ? 0 : hadith.baab + 1);
            // planVolume() marks only hadiths inside a baab, so no row lacks both baab and kitaab.
            // With 80 kitaabs, a direct hadith of the first one stores 1 here and one in a baab of
            // it stores 81.
            if (hadith.withoutKitaab)
                insert.null(3);
            else if (hadith.baab < 0)
                insert.integer(3, kitaabNumber(hadith.kitaab));
            else
                insert.integer(3, kitaabId(hadith.kitaab));
            insert.text(4, hadisNr).text(5, text.ar).text(6, text.arPlain).text(7, text.uz).run();
        }
        bytes += insert.bytes();
    }
    {
        Insert insert(db, "INSERT INTO kalvora_muqaddima VALUES (?, ?, ?)");
        for (std::size_t s = 0; s < std::size(kMuqaddimaTitles); ++s) {
            const std::string title = kMuqaddimaTitles[s];
            const std::string content = muqaddimaContent(rng);
            insert.integer(1, std::int64_t(s) + 1).text(2, title).text(3, content).run();
        }
        bytes += insert.bytes();
    }
    db.exec("COMMIT");

    // Filled in after the commit, so an exception leaves summary untouched. The baab count
    // includes empty baabs.
    summary.kitaabs = options.kitaabs;
    summary.baabs = static_cast<int>(plan.baabs.size());
    summary.hadiths = static_cast<int>(plan.hadiths.size());
    summary.muqaddimaSections = static_cast<int>(std::size(kMuqaddimaTitles));
    summary.textBytes = bytes;
    summary.largestBaab = plan.largestBaab;
}

} // namespace sample_volume
