/*
 * Builds the Arabic and Uzbek texts of a sample volume by drawing phrases from the word tables and
 * joining them with fixed wording and HTML tags. The random draws all go through the caller's Rng,
 * so an added, dropped or reordered draw changes not only the text at hand but also what is drawn
 * after it. Small helpers append to a string they are given, and the public builders chain them
 * into whole texts. The unvowelled Arabic is derived from the finished vowelled text rather than
 * assembled beside it, which keeps the two in step.
 */
#include "text_builders.h"

#include "word_tables.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace sample_volume {

namespace {

// Adding an int to a std::string directly would compile but append a single character with that
// code, hence the conversion to digits.
void append(std::string &out, int value) {
    out += std::to_string(value);
}

// One explanatory Uzbek sentence, sometimes with a bold object.
void appendSentence(Rng &rng, std::string &out) {
    // Draws the phrase first and the bold chance (12 in 100) second.
    const auto object = [&](std::string &o) {
        const char *text = rng.pick(kObjects);
        if (rng.percent(12)) {
            o += "<b>";
            o += text;
            o += "</b>";
        } else {
            o += text;
        }
    };
    // Five patterns with equal chances; plural and singular subjects have separate cases so that
    // each meets a verb of its own number. One draw per statement fixes the order of the draws,
    // which operands joined by + in one expression would not.
    switch (rng.below(5)) {
    case 0:
        out += rng.pick(kSubjectsPlural);
        out += ' ';
        out += rng.pick(kAdverbials);
        out += ' ';
        object(out);
        out += ' ';
        out += rng.pick(kVerbsPlural);
        out += '.';
        break;
    case 1:
        out += rng.pick(kSubjectsSingular);
        out += ' ';
        out += rng.pick(kAdverbials);
        out += ' ';
        object(out);
        out += ' ';
        out += rng.pick(kVerbsSingular);
        out += '.';
        break;
    case 2:
        out += "Ким ";
        out += rng.pick(kDeeds);
        out += ", Аллоҳ унга ";
        out += rng.pick(kRewards);
        out += " беради.";
        break;
    case 3:
        out += "Бу ҳадисдан ";
        out += rng.pick(kTopicsGenitive);
        out += ' ';
        out += rng.pick(kProperties);
        out += " экани маълум бўлади.";
        break;
    default:
        out += "Расулуллоҳ соллаллоҳу алайҳи васаллам ";
        object(out);
        out += ' ';
        out += rng.pick(kHonourVerbs);
        out += '.';
        break;
    }
}

// Puts one space between sentences and none at either end; a count of 0 leaves out unchanged.
void appendSentences(Rng &rng, std::string &out, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        appendSentence(rng, out);
    }
}

// How many sayings make up a hadith: most are short, a few run long.
int matnLength(Rng &rng) {
    // Shares of 30, 35, 25 and 10 in 100 with mean lengths of 2, 5, 12.5 and 37 give about nine
    // sayings per hadith on average.
    const int p = rng.below(100);
    if (p < 30)
        return rng.between(1, 3);
    if (p < 65)
        return rng.between(3, 7);
    if (p < 90)
        return rng.between(8, 17);
    return rng.between(18, 56);
}

// " an " ("from") before a name; before a name that starts with a connecting alif it takes a kasra
// ("ani").
void appendAn(std::string &out, const char *name) {
    // This is the bare alif; a name that begins with an alif carrying a hamza is another character
    // and takes the ordinary form.
    static const std::string alif = "ا";
    out += std::string(name).starts_with(alif) ? " عَنِ " : " عَنْ ";
    out += name;
}

} // namespace

// Removes the Arabic vowel and reading marks (U+064B..U+065F and U+0670) from UTF-8 text; these
// are two-byte sequences, so no other character can be cut.
std::string withoutHarakat(const std::string &text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // U+064B..U+065F are the bytes D9 8B..D9 9F and U+0670 is D9 B0. Letters share the lead
        // byte D9 (U+0641 is D9 81), so the second byte decides. A lone D9 at the end of the text
        // is copied as it is.
        if (lead == 0xD9 && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if ((trail >= 0x8B && trail <= 0x9F) || trail == 0xB0) {
                // Steps onto the second byte; the loop's own increment then moves past it.
                ++i;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// The strings are cleared rather than replaced so their memory can serve the next hadith. arPlain
// is set just before each of the two exits; a further early return has to set it too, or the text
// of the previous hadith stays in it.
void buildHadith(Rng &rng, int number, HadithText &text) {
    std::string &ar = text.ar;
    std::string &uz = text.uz;
    ar.clear();
    uz.clear();
    append(ar, number);
    ar += " - حَدَّثَنَا ";
    ar += rng.pick(kChainStart);
    ar += " قَالَ: حَدَّثَنَا ";
    ar += rng.pick(kChainStart);
    const int links = rng.between(1, 3);
    const char *previous = nullptr;
    for (int i = 0; i < links; ++i) {
        const char *link = rng.pick(kChainLink);
        // A link equal to the one just written is dropped, not drawn again, so the chain can come
        // out shorter than links while the number of draws stays the same.
        if (link == previous)
            continue;
        appendAn(ar, link);
        previous = link;
    }
    uz += "<b>";
    append(uz, number);
    uz += ".</b> ";
    // About one hadith in three names its narrator. The choice is made from the number, not
    // drawn, so that every other text of the volume stays as the seed gives it.
    const auto mixed = static_cast<std::uint32_t>(number) * 2654435761u;
    // The product wraps at 32 bits. Number 1 gives 2654435761, shifted 40503, which 3 divides, so
    // a narrator is named; number 2 gives 15470 with remainder 2, so none is.
    if ((mixed >> 16) % 3 == 0) {
        uz += "Ровий ";
        uz += kRoviyNames[(mixed >> 20) % std::size(kRoviyNames)];
        uz += " айтади: ";
    }

    // A repeated chain: the text is that of the hadith before it.
    if (number > 1 && rng.percent(5)) {
        // Hadith 1 has nothing before it to repeat, and the short-circuit means it makes no draw
        // for this either. A repeated hadith ends here, without companion, sayings or explanation.
        ar += " بِهَذَا الْإِسْنَادِ مِثْلَهُ.";
        uz += "Юқоридаги ҳадис бошқа санад билан ҳам худди шундай ривоят қилинган.";
        text.arPlain = withoutHarakat(ar);
        return;
    }

    const Companion &companion = rng.pick(kCompanions);
    // kind is used directly as an index, so each companion in the word tables needs a kind that
    // exists in kBlessings.
    const Pair &blessing = kBlessings[companion.kind];
    const Pair &saying = rng.pick(kSayings);
    appendAn(ar, companion.ar);
    ar += ' ';
    ar += blessing.ar;
    ar += ' ';
    ar += saying.ar;
    ar += " «";
    uz += companion.uz;
    uz += ' ';
    uz += blessing.uz;
    uz += "дан ривоят қилинади: ";
    uz += saying.uz;
    uz += " «";
    // Rolled once and remembered, so that the closing tag after the loop matches; the bold covers
    // all sayings and any verses among them.
    const bool bold = rng.percent(20);
    if (bold)
        uz += "<b>";
    const int sayings = matnLength(rng);
    for (int i = 0; i < sayings; ++i) {
        const Pair &matn = rng.pick(kMatn);
        if (i > 0) {
            ar += ' ';
            uz += ' ';
        }
        ar += matn.ar;
        uz += matn.uz;
        // A verse can follow any saying; its reference goes into the Arabic only.
        if (rng.percent(3)) {
            const Verse &verse = rng.pick(kVerses);
            ar += ' ';
            ar += verse.ar;
            ar += ' ';
            ar += verse.reference;
            uz += ' ';
            uz += verse.uz;
        }
    }
    if (bold)
        uz += "</b>";
    ar += "»";
    uz += "»";

    // Out of 100 hadiths about 30 get a paragraph of explanation, 15 a remark in brackets, 5 a
    // variant wording and 50 nothing.
    const int p = rng.below(100);
    if (p < 30) {
        uz += "<p><i>Изоҳ:</i> ";
        appendSentences(rng, uz, rng.between(2, 7));
        uz += "</p>";
    } else if (p < 45) {
        uz += "<br><span class=\"izoh\">(";
        appendSentences(rng, uz, rng.between(1, 3));
        uz += ")</span>";
    } else if (p < 50) {
        uz += " <i>(Бошқа ривоятда: «";
        uz += rng.pick(kMatn).uz;
        uz += "»)</i>";
    }
    text.arPlain = withoutHarakat(ar);
}

// uzTitle goes into the HTML unescaped, so it must already be valid there.
std::string kitaabIntroduction(Rng &rng, const char *uzTitle) {
    std::string html = "<p><b>";
    html += uzTitle;
    html += "</b>. ";
    appendSentences(rng, html, rng.between(2, 6));
    html += "</p>";
    // The verse and the closing paragraph are rolled independently, so about one introduction in
    // five (0.4 * 0.5) has only its first paragraph.
    if (rng.percent(60)) {
        const Verse &verse = rng.pick(kVerses);
        html += "<p>Аллоҳ таоло айтади:</p><arabic>";
        html += verse.ar;
        html += ' ';
        html += verse.reference;
        html += "</arabic><p>";
        html += verse.uz;
        html += "</p>";
    }
    if (rng.percent(50)) {
        html += "<p>";
        appendSentences(rng, html, rng.between(2, 5));
        html += "</p>";
    }
    return html;
}

std::string baabPreface(Rng &rng) {
    const int p = rng.below(100);
    std::string html;
    // The draw above is spent even when the preface is empty. The rest splits into 15 in 100 with
    // a verse, 10 with sentences and 10 with a saying.
    if (p < 65)
        return html;
    if (p < 80) {
        const Verse &verse = rng.pick(kVerses);
        html += "<p>Аллоҳ таолонинг ушбу сўзи:</p><arabic>";
        html += verse.ar;
        // The reference gets an element of its own here, whereas kitaabIntroduction keeps it
        // inside the Arabic one.
        html += "</arabic><arabicnum>";
        html += verse.reference;
        html += "</arabicnum><p>";
        html += verse.uz;
        html += "</p>";
    } else if (p < 90) {
        html += "<p>";
        appendSentences(rng, html, rng.between(1, 4));
        html += "</p>";
    } else {
        const Pair &matn = rng.pick(kMatn);
        html += "<arabic>";
        html += matn.ar;
        html += "</arabic><p>";
        html += matn.uz;
        html += "</p>";
    }
    return html;
}

std::string muqaddimaContent(Rng &rng) {
    std::string html;
    // Ten paragraphs of six drawn sentences on average, so a section runs to about 60 sentences.
    const int paragraphs = rng.between(6, 14);
    for (int i = 0; i < paragraphs; ++i) {
        html += "<p>";
        if (rng.percent(40)) {
            html += rng.pick(kEditionSentences);
            html += ' ';
        }
        appendSentences(rng, html, rng.between(3, 9));
        html += "</p>";
        // The Arabic saying stands between paragraphs, after the closing tag, not inside one.
        if (rng.percent(15)) {
            html += "<arabic>";
            html += rng.pick(kMatn).ar;
            html += "</arabic>";
        }
    }
    return html;
}

} // namespace sample_volume
