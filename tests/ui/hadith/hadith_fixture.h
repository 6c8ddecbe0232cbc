/*
 * Gives the hadith tests a UI fixture whose registry can hand out SliderValue, and ready-made
 * models to fill the views with. The constructor settles where the notifier comes from, and
 * sizes() then reads it from the registry. The sample models share kitaab id 3, so they belong
 * together.
 */
#pragma once

#include "core/bloc_registry.h"
#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "support/ui_fixture.h"
#include "utils/settings/slider_value.h"

#include <QList>
#include <QString>

#include <stdexcept>

// The UI fixture with the text-size notifier in its registry (provided here when the
// application root does not list it).
class HadithFixture : public UiFixture {
public:
    // The base class is complete by now, so its registry can be asked; a std::logic_error is taken
    // to mean that the type is not listed.
    HadithFixture() {
        try {
            registry().get<SliderValue>();
        } catch (const std::logic_error &) {
            registry().provide<SliderValue>([] { return new SliderValue; });
        }
    }
    SliderValue *sizes() { return registry().get<SliderValue>(); }
};

namespace sample {

inline KitaabModel kitaab() {
    KitaabModel k;
    k.id = 3;
    k.uzTitlePlain = QStringLiteral("Ваҳийнинг бошланиши китоби");
    k.kitaabNumber = 1;
    return k;
}

// The number goes into the title too: number 2 gives "Бобнинг номи 2".
inline KalvoraBaabModel baab(std::int64_t id, int number, QString content = {}) {
    KalvoraBaabModel b;
    b.id = id;
    b.idKitaab = 3;
    b.uzTitlePlain = QStringLiteral("Бобнинг номи %1").arg(number);
    b.baabNumber = number;
    b.content = std::move(content);
    return b;
}

inline HadithModel hadith(std::int64_t id, std::int64_t baabId, QString arabic, QString uzbek) {
    HadithModel h;
    h.id = id;
    h.idBaab = baabId;
    h.idKitaab = 3;
    // Follows the id, not the number that opens the text: first() has "1047" here while its text
    // starts with 12.
    h.hadisNr = QString::number(id);
    h.arContent = std::move(arabic);
    h.uzContent = std::move(uzbek);
    return h;
}

// A card with digits in its Arabic text and an Uzbek text with a repeated word.
inline HadithModel first(std::int64_t baabId = 10) {
    // The repeated word comes in three casings, НИЯТ, ният and Ният.
    return hadith(1047, baabId,
                  QStringLiteral("12 - حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ عَنْ نَافِعٍ"),
                  QStringLiteral("<b>12.</b> Абдуллоҳ ибн Юсуф айтди: Молик бизга Нофеъдан хабар "
                                 "берди. НИЯТ ҳақида (с.а.в.) айтилган сўз: ният амалнинг "
                                 "бошидир. Ният."));
}

inline HadithModel second(std::int64_t baabId = 10) {
    return hadith(1048, baabId, QStringLiteral("13 - حَدَّثَنَا مُسَدَّدٌ قَالَ حَدَّثَنَا يَحْيَى عَنْ شُعْبَةَ عَنْ قَتَادَةَ"),
                  QStringLiteral("<b>13.</b> Мусаддад айтди: Яҳё бизга Шўъбадан, у Қатодадан "
                                 "ривоят қилди. Бирор киши ўзи учун яхши кўрган нарсани "
                                 "биродари учун ҳам яхши кўрмагунча мўмин бўлмайди."));
}

} // namespace sample
