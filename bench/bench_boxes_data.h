/*
 * Fills the benchmark boxes with made-up hadiths, drawn word by word from two fixed lists. A
 * caller passes the folder from dataFolder to ensureBoxes, which returns at once if the marker
 * file is there and otherwise clears and refills each box. One random generator runs through all
 * the boxes, so adding or reordering a draw changes every text after it.
 */
#pragma once

// The three generated search index boxes the benchmarks share: 7,500 hadiths each, Uzbek text of
// 2-3 KB in Cyrillic, Arabic text of about 1 KB with its vowel-less copy. Written once through
// the store and kept between runs in the data folder.
#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <random>

namespace bench_boxes_data {

inline constexpr int kHadithsPerBox = 7500;
inline const QStringList kBoxes{HiveService::tolmirBox, HiveService::sarvonaBox,
                                HiveService::kamrabodBox};
// Matched to kBoxes by position: ensureBoxes uses one index for both, so the two lists must keep
// the same order and length.
inline const QList<qint64> kBookIds{365, 236, 366};

inline const QStringList &uzbekWords() {
    static const QStringList list =
        QString::fromUtf8(
            "ҳадис китоб боб Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар айтди ривоят қилинади "
            "Абу Ҳурайра розияллоҳу анҳу Оиша онамиз Умар ибн Хаттоб намоз рўза закот ҳаж иймон "
            "Ислом мусулмон одам киши ўғил қиз ота она ер осмон сув нон уй йўл кеча кундуз эрта "
            "ҳикмат сабр шукр дуо зикр Ражаб Шаъбон Рамазон ҳижрий йил ой ҳафта соат бир икки уч "
            "тўрт беш олти етти саккиз тўққиз ўн ким нима қачон қаерда нега шундай бундай")
            .split(u' ', Qt::SkipEmptyParts);
    return list;
}

inline const QStringList &arabicWords() {
    static const QStringList list =
        QString::fromUtf8("حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ عَنْ نَافِعٍ "
                          "عُمَرَ رَسُولَ اللَّهِ صَلَّى عَلَيْهِ وَسَلَّمَ الصَّلَاةُ الْمَسْجِدِ "
                          "الْجُمُعَةِ إِذَا جَاءَ أَحَدُكُمْ فَلْيَغْتَسِلْ")
            .split(u' ', Qt::SkipEmptyParts);
    return list;
}

// Words until the text's UTF-8 form reaches about the given size.
inline QString text(const QStringList &words, int utf8Bytes, std::mt19937 &random) {
    QString out;
    int bytes = 0;
    // Both bounds are inclusive, hence the minus one; the list must not be empty.
    std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
    while (bytes < utf8Bytes) {
        const QString &word = words[pick(random)];
        out += word;
        out += QLatin1Char(' ');
        // Counts encoded bytes, not characters: "ҳадис" is 5 letters but adds 10 bytes plus 1 for
        // the space. The last word may overshoot the target.
        bytes += int(word.toUtf8().size()) + 1;
    }
    return out;
}

inline QString withoutVowelSigns(QString arabic) {
    // Works on the by-value copy, so the caller keeps the voweled text; بْنُ becomes بن.
    arabic.removeIf([](QChar c) { return c.unicode() >= 0x064B && c.unicode() <= 0x0652; });
    return arabic;
}

inline QString dataFolder() {
    QString root = QString::fromLocal8Bit(qgetenv("DUSAR_BENCH_DATA"));
    if (root.isEmpty())
        root = QDir::tempPath() + "/dusar-bench";
    // Changed texts need a new folder name here, or the old marker keeps the old data in use.
    const QString folder = root + "/boxes-v1";
    QDir().mkpath(folder);
    return folder;
}

// Writes the three boxes once through the store (one fill each, as addToBox does).
inline void ensureBoxes(const QString &folder) {
    const QString marker = folder + "/complete";
    if (QFile::exists(marker))
        return;
    BoxStore store;
    store.init(folder);
    store.registerAdapter(std::make_shared<HiveHadithAdapter>());
    std::mt19937 random(0xB0C5u);
    std::uniform_int_distribution<int> uzSize(2048, 3072);
    std::uniform_int_distribution<int> arSize(900, 1150);
    for (int b = 0; b < kBoxes.size(); ++b) {
        const auto box = dusar::waitFor(store.openBox(kBoxes[b]));
        // Empties what an interrupted run may have left before refilling.
        dusar::waitFor(box->clear());
        QList<std::pair<BoxKey, BoxValue>> entries;
        for (int i = 1; i <= kHadithsPerBox; ++i) {
            const QString ar = text(arabicWords(), arSize(random), random);
            // For i = 50 the second argument is 1 + 50 / 20 = 3 and the third is empty; for i =
            // 7500 they are 376 and empty, for i = 401 they are 21 and 2.
            auto hadith = std::make_shared<HiveHadith>(
                i, 1 + i / 20,
                i % 50 == 0 ? std::nullopt : std::optional<std::int64_t>(1 + i / 400),
                QString::number(i), ar, withoutVowelSigns(ar),
                text(uzbekWords(), uzSize(random), random), kBookIds[b]);
            entries.append({BoxKey(quint32(i)), BoxValue(std::move(hadith))});
        }
        dusar::waitFor(box->putAll(std::move(entries)));
    }
    dusar::waitFor(store.closeAll());
    // Created last, after the store has closed, so a run stopped earlier leaves no marker and the
    // next one starts over.
    QFile(marker).open(QIODevice::WriteOnly);
}

} // namespace bench_boxes_data
