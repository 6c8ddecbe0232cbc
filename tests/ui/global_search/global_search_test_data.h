/*
 * Builds made-up hadith records for the global search page and supplies the helpers that drive and
 * inspect that page. The record builders give lists that a test hands to the page as its
 * collections, with ids running up from a first id the test picks. Typed text then goes to the
 * query field as key events, and the result list can be asked how many of its cards are measured.
 * Looks are chosen by their position in one table, which also gives the names used for
 * screenshots.
 */
#pragma once

// The records, looks and key helpers the global search page tests share.
#include "blocs/lang_cubit/language_cubit.h"
#include "db/hive/hive_hadith.h"
#include "ui/widgets/lazy_item_list.h"
#include "utils/constants/theme/custom_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace global_search_test {

// The number text is the id in decimal, and both Arabic places get the same single word, so
// records built here differ in id, Uzbek text and book.
inline HiveHadith hadith(std::int64_t id, const QString &uz, std::int64_t bookId) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, bookId);
}

inline QList<HiveHadith> collection(std::int64_t bookId, int count, int firstId) {
    static const QStringList texts{
        u"<p>Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар: «Намоз динининг устунидир. Ким "
        u"намозни тарк қилса, динни бузибди.»</p>"_qs,
        u"<p>Абу Ҳурайра розияллоҳу анҳудан ривоят қилинади: «Рўза — қалқондир.»</p>"_qs,
        u"<p>Эрта турган киши намоз вақтида масжидга келди ва <b>жамоат</b> билан намоз "
        u"ўқиди. Бу ҳадис узунроқ бўлиб, бир неча қаторга чўзилади, токи карточканинг баландлиги "
        u"бошқаларникидан фарқ қилсин.</p>"_qs};
    QList<HiveHadith> list;
    // Ids run from firstId to firstId + count - 1, and the texts repeat every three records. The
    // first and third contain "намоз", the second does not, so a count of 12 gives 8 records with
    // the word.
    for (int i = 0; i < count; ++i)
        list.append(hadith(firstId + i, texts[i % texts.size()], bookId));
    return list;
}

// Hadiths with Arabic texts: vowelled and plain, vowelled only, plain only.
inline QList<HiveHadith> arabicCollection(std::int64_t bookId, int firstId) {
    // Takes four ids in a row: a firstId of 500 uses 500 to 503, which other records in the same
    // list should keep clear of.
    return {HiveHadith(firstId, 1, 1, QString::number(firstId),
                       u"عَنْ أَبِي هُرَيْرَةَ قَالَ: الصَّلَاةُ عِمَادُ الدِّينِ، وَالصَّوْمُ جُنَّةٌ."_qs,
                       u"عن أبي هريرة قال: الصلاة عماد الدين، والصوم جنة."_qs,
                       u"<p>Абу Ҳурайрадан: «Намоз динининг устунидир, рўза қалқондир.»</p>"_qs,
                       bookId),
            HiveHadith(firstId + 1, 1, 1, QString::number(firstId + 1),
                       u"إِنَّ الصَّلَاةَ كَانَتْ عَلَى الْمُؤْمِنِينَ كِتَابًا مَوْقُوتًا"_qs, QString(),
                       u"<p>Намоз мўминларга вақтида фарз қилинди.</p>"_qs, bookId),
            HiveHadith(firstId + 2, 1, 1, QString::number(firstId + 2),
                       u"الصلاة نور والصدقة برهان 12"_qs, u"الصلاة نور والصدقة برهان 12"_qs,
                       u"<p>Садақа — далилдир.</p>"_qs, bookId),
            HiveHadith(firstId + 3, 1, 1, QString::number(firstId + 3), u"حَدَّثَنَا مَالِكٌ"_qs,
                       u"حدثنا مالك"_qs, u"<p>Молик айтди.</p>"_qs, bookId)};
}

// Types text into widget one key at a time, whatever its script (QTest::keyClicks takes Latin-1).
inline void typeText(QWidget *widget, const QString &text) {
    for (QChar c : text) {
        // The key code says nothing about the letter, so the widget has to go by the event's text.
        // sendEvent() delivers at once and does not take ownership, which is why events on the
        // stack will do.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// How many result cards have been laid out (the others count with estimated heights).
inline int laidOut(const LazyItemList *list) {
    // An empty list gives 0; a result equal to list->count() means no height is estimated any
    // more.
    int measured = 0;
    for (int i = 0; i < list->count(); ++i)
        measured += list->isMeasured(i) ? 1 : 0;
    return measured;
}

// Test rows name a look by its index here, so reordering the entries changes what those rows run.
// The first two already cover both themes and both scripts; all four cover every pairing.
inline const std::array<std::pair<ThemeMode, Transliteration>, 4> kLooks{
    std::pair{ThemeMode::light, Transliteration::latin},
    std::pair{ThemeMode::dark, Transliteration::cyrillic},
    std::pair{ThemeMode::light, Transliteration::cyrillic},
    std::pair{ThemeMode::dark, Transliteration::latin}};

// The index must be 0 to 3, as it is not checked. For example, 1 gives "dark_cyrillic".
inline QString lookName(int look) {
    return QStringLiteral("%1_%2").arg(
        kLooks[size_t(look)].first == ThemeMode::dark ? "dark" : "light",
        kLooks[size_t(look)].second == Transliteration::latin ? "latin" : "cyrillic");
}

} // namespace global_search_test
