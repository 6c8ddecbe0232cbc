#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "engine/platform_folders.h"
#include "support/volume_file.h"

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

// A small hand-made volume whose search results are known by heart:
//
// kitaab 10 (number 1): baab 101 (hadiths 1001, 1002), baab 102 (1003); direct hadith 1004
//   (id_baab 0, id_kitaab 1 = its kitaab_number); 1005 has id_baab 0 but id_kitaab 10 (its id),
//   so it is a hadith of the kitaab without being a direct one.
// kitaab 20 (number 2): baab 201 (2001).
// kitaab 30 (number 3): baab 301 (3001, and 3002, whose id_kitaab is null).
namespace reading_fixture {

inline const char *kRows = R"(
INSERT INTO kalvora_kitaab VALUES
  (10, 'كتاب الإيمان', 'Иймон китоби', 'Иймон китоби', '<p>Кириш</p>', 1),
  (20, 'كتاب العلم', 'Илм китоби', 'Илм китоби', NULL, 2),
  (30, 'كتاب الصلاة', 'Намоз китоби', 'Намоз китоби', '', 3);
INSERT INTO kalvora_baab VALUES
  (101, 10, 'باب 1', 'uz', '1-БОБ. Ҳаё', '', 1),
  (102, 10, 'باب 2', 'uz', '2-БОБ. Сабр', '', 2),
  (201, 20, 'باب 1', 'uz', '1-БОБ. Илм', '', 1),
  (301, 30, 'باب 1', 'uz', '1-БОБ. Намоз', '', 1);
INSERT INTO kalvora_hadith VALUES
  (1001, 101, 10, '1', 'الْحَيَاءُ مِنَ الْإِيمَانِ', 'الحياء من الإيمان', '<p>Ҳаё иймондандир.</p>'),
  (1002, 101, 10, '2', 'اشْكُرُوا اللَّهَ', 'اشكروا الله', '<p>Аллоҳга шукр қилинг.</p>'),
  (1003, 102, 10, '3', 'الصَّبْرُ ضِيَاءٌ', 'الصبر ضياء', '<p><b>Сабр</b> ва шукр.</p>'),
  (1004, 0, 1, '4', 'حَدِيثٌ', 'حديث', '<p>Китобнинг ўз ҳадиси.</p>'),
  (1005, 0, 10, '5', 'بَابٌ', 'باب', '<p>Бобсиз ривоят.</p>'),
  (2001, 201, 20, '6', 'طَلَبُ الْعِلْمِ فَرِيضَةٌ', 'طلب العلم فريضة', '<p>Илм талаб қилиш фарздир.</p>'),
  (3001, 301, 30, '7', 'الصَّلَاةُ عِمَادُ الدِّينِ', 'الصلاة عماد الدين', '<p>НАМОЗ динининг устунидир.</p>'),
  (3002, 301, NULL, '8', 'بَكِّرُوا', 'بكروا', '<p>Эрта турган.</p>');
)";

inline QString documents() {
    return dusar::engine::PlatformFolders::documents();
}

// Writes the volume at path (replacing a file that is there); extraSql runs afterwards.
inline void writeVolume(const QString &path, const QString &extraSql = {}) {
    SQLite::Database db = test_volume::create(path);
    db.exec(kRows);
    if (!extraSql.isEmpty())
        db.exec(extraSql.toStdString());
}

template <typename Record> QList<qint64> ids(const QList<Record> &records) {
    QList<qint64> out;
    for (const Record &record : records)
        out.append(record.id);
    return out;
}

} // namespace reading_fixture
