// make-volume: writes a sample volume database with the shape of a real collection (kitaabs,
// baabs of very different sizes, hadiths that belong to a kitaab directly, a few without a kitaab,
// vowelled Arabic with its unvowelled twin, Uzbek Cyrillic HTML translations, the volume's own
// introduction). All text is built from the word and phrase tables below.
#include "cli_command.h"
#include "volume_generator.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// splitmix64: the same sequence on every platform and standard library, which the
// std::*_distribution templates do not promise.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : _state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n) for n >= 1.
    int below(int n) {
        if (n <= 1)
            return 0;
        return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N> const T &pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t _state;
};

struct Pair {
    const char *ar;
    const char *uz;
};

// Narrators at the start of a chain (after "haddathana") and further down it (after "an").
constexpr const char *kChainStart[] = {
    "مُحَمَّدُ بْنُ بَشَّارٍ",  "عَبْدُ اللَّهِ بْنُ يُوسُفَ", "قُتَيْبَةُ بْنُ سَعِيدٍ", "يَحْيَى بْنُ بُكَيْرٍ",
    "مُسَدَّدٌ",          "أَبُو الْيَمَانِ",       "إِسْمَاعِيلُ",       "آدَمُ",
    "سُلَيْمَانُ بْنُ حَرْبٍ", "عَلِيُّ بْنُ عَبْدِ اللَّهِ",  "الْحُمَيْدِيُّ",       "أَبُو نُعَيْمٍ",
};
constexpr const char *kChainLink[] = {
    "مَالِكٍ",         "سُفْيَانَ",      "شُعْبَةَ",   "الزُّهْرِيِّ",           "نَافِعٍ",  "عُرْوَةَ",
    "هِشَامِ بْنِ عُرْوَةَ", "أَبِي صَالِحٍ",   "الْأَعْمَشِ", "إِبْرَاهِيمَ",          "عَلْقَمَةَ", "قَتَادَةَ",
    "يَحْيَى بْنِ سَعِيدٍ", "أَبِي الزِّنَادِ", "الْأَعْرَجِ", "سَالِمِ بْنِ عَبْدِ اللَّهِ",
};

// The companion who tells the hadith; kind picks the blessing (he, she, the two of them).
struct Companion {
    const char *ar;
    const char *uz;
    int kind;
};
constexpr Companion kCompanions[] = {
    {"أَبِي هُرَيْرَةَ", "Абу Ҳурайра", 0},
    {"عُمَرَ بْنِ الْخَطَّابِ", "Умар ибн Хаттоб", 0},
    {"عَبْدِ اللَّهِ بْنِ عُمَرَ", "Абдуллоҳ ибн Умар", 2},
    {"أَنَسِ بْنِ مَالِكٍ", "Анас ибн Молик", 0},
    {"جَابِرِ بْنِ عَبْدِ اللَّهِ", "Жобир ибн Абдуллоҳ", 2},
    {"أَبِي سَعِيدٍ الْخُدْرِيِّ", "Абу Саъид Худрий", 0},
    {"أَبِي مُوسَى الْأَشْعَرِيِّ", "Абу Мусо Ашъарий", 0},
    {"مُعَاذِ بْنِ جَبَلٍ", "Муоз ибн Жабал", 0},
    {"أَبِي ذَرٍّ", "Абу Зарр", 0},
    {"النُّعْمَانِ بْنِ بَشِيرٍ", "Нуъмон ибн Башир", 2},
    {"سَعْدِ بْنِ أَبِي وَقَّاصٍ", "Саъд ибн Абу Ваққос", 0},
    {"عَبْدِ اللَّهِ بْنِ مَسْعُودٍ", "Абдуллоҳ ибн Масъуд", 0},
    {"ابْنِ عَبَّاسٍ", "Ибн Аббос", 2},
    {"عَائِشَةَ", "Оиша", 1},
    {"أُمِّ سَلَمَةَ", "Умму Салама", 1},
    {"أَسْمَاءَ بِنْتِ أَبِي بَكْرٍ", "Асмо бинт Абу Бакр", 1},
};
constexpr Pair kBlessings[] = {
    {"رَضِيَ اللَّهُ عَنْهُ", "розияллоҳу анҳу"},
    {"رَضِيَ اللَّهُ عَنْهَا", "розияллоҳу анҳо"},
    {"رَضِيَ اللَّهُ عَنْهُمَا", "розияллоҳу анҳумо"},
};

// How the Prophet's words are introduced.
constexpr Pair kSayings[] = {
    {"أَنَّ رَسُولَ اللَّهِ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ قَالَ:", "Расулуллоҳ соллаллоҳу алайҳи васаллам айтдилар:"},
    {"عَنِ النَّبِيِّ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ قَالَ:", "Набий соллаллоҳу алайҳи васаллам шундай дедилар:"},
    {"قَالَ: سَمِعْتُ رَسُولَ اللَّهِ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ يَقُولُ:",
     "У киши айтади: Расулуллоҳ соллаллоҳу алайҳи васалламнинг шундай деганларини эшитдим:"},
    {"قَالَ: كَانَ رَسُولُ اللَّهِ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ يَقُولُ:",
     "У киши айтади: Расулуллоҳ соллаллоҳу алайҳи васаллам доимо шундай дер эдилар:"},
};

// Sayings and narrative phrases with their translations; a hadith's text is a run of them.
constexpr Pair kMatn[] = {
    {"إِنَّمَا الْأَعْمَالُ بِالنِّيَّاتِ،", "Амаллар фақат ниятларга боғлиқдир."},
    {"وَإِنَّمَا لِكُلِّ امْرِئٍ مَا نَوَى.", "Ҳар бир кишига ният қилган нарсаси бўлади."},
    {"مَنْ كَانَ يُؤْمِنُ بِاللَّهِ وَالْيَوْمِ الْآخِرِ فَلْيَقُلْ خَيْرًا أَوْ لِيَصْمُتْ.",
     "Ким Аллоҳга ва охират кунига иймон келтирса, яхши гапирсин ёки жим турсин."},
    {"الْمُسْلِمُ مَنْ سَلِمَ الْمُسْلِمُونَ مِنْ لِسَانِهِ وَيَدِهِ.",
     "Мусулмон – мусулмонлар унинг тилидан ва қўлидан саломат бўлган кишидир."},
    {"لَا يُؤْمِنُ أَحَدُكُمْ حَتَّى يُحِبَّ لِأَخِيهِ مَا يُحِبُّ لِنَفْسِهِ.",
     "Сизлардан бирортангиз ўзи учун яхши кўрган нарсани биродари учун ҳам яхши кўрмагунича "
     "мўъмин бўлмайди."},
    {"خَيْرُكُمْ مَنْ تَعَلَّمَ الْقُرْآنَ وَعَلَّمَهُ.",
     "Сизларнинг энг яхшиларингиз Қуръонни ўрганган ва уни ўргатганларингиздир."},
    {"الدِّينُ النَّصِيحَةُ.", "Дин – насиҳатдир."},
    {"بُنِيَ الْإِسْلَامُ عَلَى خَمْسٍ.", "Ислом беш нарса устига қурилгандир."},
    {"مَنْ صَامَ رَمَضَانَ إِيمَانًا وَاحْتِسَابًا غُفِرَ لَهُ مَا تَقَدَّمَ مِنْ ذَنْبِهِ.",
     "Ким Рамазон рўзасини иймон билан ва савоб умидида тутса, унинг ўтган гуноҳлари мағфират "
     "қилинади."},
    {"الطُّهُورُ شَطْرُ الْإِيمَانِ.", "Поклик иймоннинг ярмидир."},
    {"الْكَلِمَةُ الطَّيِّبَةُ صَدَقَةٌ.", "Ширин сўз садақадир."},
    {"كُلُّ مَعْرُوفٍ صَدَقَةٌ.", "Ҳар бир яхшилик садақадир."},
    {"تَبَسُّمُكَ فِي وَجْهِ أَخِيكَ صَدَقَةٌ.", "Биродарингнинг юзига табассум қилишинг садақадир."},
    {"الْحَيَاءُ مِنَ الْإِيمَانِ.", "Ҳаё иймондандир."},
    {"يَسِّرُوا وَلَا تُعَسِّرُوا، وَبَشِّرُوا وَلَا تُنَفِّرُوا.",
     "Осонлаштиринглар, қийинлаштирманглар, хушхабар беринглар, нафратлантирманглар."},
    {"مَنْ سَلَكَ طَرِيقًا يَلْتَمِسُ فِيهِ عِلْمًا سَهَّلَ اللَّهُ لَهُ بِهِ طَرِيقًا إِلَى "
     "الْجَنَّةِ.",
     "Ким илм излаб йўлга чиқса, Аллоҳ унга жаннатга борадиган йўлни осон қилиб қўяди."},
    {"أَحَبُّ الْأَعْمَالِ إِلَى اللَّهِ أَدْوَمُهَا وَإِنْ قَلَّ.",
     "Аллоҳга энг суюкли амал оз бўлса ҳам бардавом бўлганидир."},
    {"لَا تَغْضَبْ.", "Ғазабланма."},
    {"اتَّقِ اللَّهَ حَيْثُمَا كُنْتَ،", "Қаерда бўлсанг ҳам Аллоҳдан тақво қил."},
    {"وَأَتْبِعِ السَّيِّئَةَ الْحَسَنَةَ تَمْحُهَا،", "Ёмонликнинг ортидан яхшилик қил, у уни ўчиради."},
    {"وَخَالِقِ النَّاسَ بِخُلُقٍ حَسَنٍ.", "Одамлар билан гўзал хулқ ила муомала қил."},
    {"صَلُّوا كَمَا رَأَيْتُمُونِي أُصَلِّي.",
     "Мени қандай намоз ўқиётганимни кўрган бўлсангиз, шундай намоз ўқинглар."},
    {"فَقَامَ رَجُلٌ فَقَالَ: يَا رَسُولَ اللَّهِ، أَيُّ الْأَعْمَالِ أَفْضَلُ؟",
     "Бир киши туриб: «Эй Аллоҳнинг Расули, қайси амал афзалроқ?» деди."},
    {"قَالَ: الصَّلَاةُ عَلَى وَقْتِهَا.", "У зот: «Ўз вақтида ўқилган намоз», дедилар."},
    {"قَالَ: ثُمَّ أَيٌّ؟ قَالَ: بِرُّ الْوَالِدَيْنِ.",
     "У: «Кейин қайси?» деди. У зот: «Ота-онага яхшилик қилиш», дедилар."},
    {"قَالَ: ثُمَّ أَيٌّ؟ قَالَ: الْجِهَادُ فِي سَبِيلِ اللَّهِ.",
     "У: «Кейин қайси?» деди. У зот: «Аллоҳ йўлида жиҳод қилиш», дедилар."},
    {"فَأَمَرَهُمْ بِأَرْبَعٍ وَنَهَاهُمْ عَنْ أَرْبَعٍ.", "Уларни тўрт нарсага буюрдилар ва тўрт нарсадан қайтардилар."},
    {"ثُمَّ دَخَلَ الْمَسْجِدَ فَصَلَّى رَكْعَتَيْنِ.", "Сўнг масжидга кириб, икки ракат намоз ўқидилар."},
    {"فَتَوَضَّأَ فَأَحْسَنَ الْوُضُوءَ،", "Таҳорат қилиб, таҳоратни гўзал қилди."},
    {"وَاللَّهُ فِي عَوْنِ الْعَبْدِ مَا كَانَ الْعَبْدُ فِي عَوْنِ أَخِيهِ.",
     "Банда биродарига ёрдамда экан, Аллоҳ ҳам унга ёрдамда бўлади."},
    {"إِنَّ اللَّهَ طَيِّبٌ لَا يَقْبَلُ إِلَّا طَيِّبًا.", "Албатта, Аллоҳ покдир, фақат покни қабул қилади."},
    {"الْبِرُّ حُسْنُ الْخُلُقِ.", "Яхшилик – гўзал хулқдир."},
    {"ارْحَمُوا مَنْ فِي الْأَرْضِ يَرْحَمْكُمْ مَنْ فِي السَّمَاءِ.",
     "Ердагиларга раҳм қилинглар, осмондаги Зот сизларга раҳм қилади."},
    {"مَا نَقَصَتْ صَدَقَةٌ مِنْ مَالٍ.", "Садақа молни камайтирмайди."},
    {"الْمُؤْمِنُ لِلْمُؤْمِنِ كَالْبُنْيَانِ يَشُدُّ بَعْضُهُ بَعْضًا.",
     "Мўъмин мўъмин учун бир-бирини мустаҳкамлайдиган бинодекдир."},
    {"لَيْسَ الشَّدِيدُ بِالصُّرَعَةِ،", "Кураш тушишда енгган киши кучли эмас."},
    {"إِنَّمَا الشَّدِيدُ الَّذِي يَمْلِكُ نَفْسَهُ عِنْدَ الْغَضَبِ.",
     "Ғазаб пайтида ўзини тута олган киши ҳақиқий кучлидир."},
    {"فِي كُلِّ كَبِدٍ رَطْبَةٍ أَجْرٌ.", "Ҳар бир жонли махлуқ учун ажр бор."},
    {"حَتَّى إِذَا كَانَ يَوْمُ الْجُمُعَةِ خَرَجَ إِلَى الْمُصَلَّى.", "Жума куни бўлганда намозгоҳга чиқдилар."},
    {"وَذَلِكَ فِي سَفَرٍ.", "Бу сафар чоғида бўлган эди."},
    {"ثُمَّ رَجَعَ إِلَى أَهْلِهِ.", "Кейин оиласи олдига қайтди."},
    {"فَلَمَّا أَصْبَحَ ذَكَرَ ذَلِكَ لِأَصْحَابِهِ.", "Тонг отгач, буни саҳобаларига айтиб бердилар."},
    {"كُنَّا مَعَ النَّبِيِّ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ فِي الْمَسْجِدِ.",
     "Биз Набий соллаллоҳу алайҳи васаллам билан бирга масжидда эдик."},
    {"وَاللَّهِ لَا يُؤْمِنُ مَنْ لَا يَأْمَنُ جَارُهُ بَوَائِقَهُ.",
     "Аллоҳга қасамки, қўшниси унинг ёмонлигидан омонда бўлмаган киши мўъмин эмас."},
    {"الدُّعَاءُ هُوَ الْعِبَادَةُ.", "Дуо – ибодатнинг ўзидир."},
    {"طَلَبُ الْعِلْمِ فَرِيضَةٌ عَلَى كُلِّ مُسْلِمٍ.", "Илм талаб қилиш ҳар бир мусулмонга фарздир."},
    {"مَنْ لَا يَرْحَمُ لَا يُرْحَمُ.", "Раҳм қилмаган кишига раҳм қилинмайди."},
    {"صَلَاةُ الْجَمَاعَةِ تَفْضُلُ صَلَاةَ الْفَذِّ بِسَبْعٍ وَعِشْرِينَ دَرَجَةً.",
     "Жамоат билан ўқилган намоз ёлғиз ўқилган намоздан йигирма етти даража афзалдир."},
    {"وَكَانَ أَجْوَدَ مَا يَكُونُ فِي رَمَضَانَ.", "Рамазон ойида у зот энг сахий бўлар эдилар."},
};

// A verse quoted in a baab's preface or a kitaab's introduction: text, reference, meaning.
struct Verse {
    const char *ar;
    const char *reference;
    const char *uz;
};
constexpr Verse kVerses[] = {
    {"﴿وَأَقِيمُوا الصَّلَاةَ وَآتُوا الزَّكَاةَ﴾", "[الْبَقَرَةُ: 43]",
     "«Намозни баркамол адо этинглар ва закот беринглар» (Бақара сураси, 43-оят)."},
    {"﴿إِنَّ اللَّهَ مَعَ الصَّابِرِينَ﴾", "[الْبَقَرَةُ: 153]",
     "«Албатта, Аллоҳ сабр қилувчилар билан биргадир» (Бақара сураси, 153-оят)."},
    {"﴿وَقُلْ رَبِّ زِدْنِي عِلْمًا﴾", "[طه: 114]",
     "«Эй Роббим, илмимни зиёда қил, деб айтгин» (Тоҳа сураси, 114-оят)."},
    {"﴿يَا أَيُّهَا الَّذِينَ آمَنُوا كُتِبَ عَلَيْكُمُ الصِّيَامُ﴾", "[الْبَقَرَةُ: 183]",
     "«Эй иймон келтирганлар! Сизларга рўза фарз қилинди» (Бақара сураси, 183-оят)."},
    {"﴿وَتَعَاوَنُوا عَلَى الْبِرِّ وَالتَّقْوَى﴾", "[الْمَائِدَةُ: 2]",
     "«Яхшилик ва тақво йўлида ҳамкорлик қилинглар» (Моида сураси, 2-оят)."},
    {"﴿إِنَّ الصَّلَاةَ تَنْهَى عَنِ الْفَحْشَاءِ وَالْمُنْكَرِ﴾", "[الْعَنْكَبُوتُ: 45]",
     "«Албатта, намоз фаҳш ва ёмон ишлардан қайтаради» (Анкабут сураси, 45-оят)."},
    {"﴿وَبِالْوَالِدَيْنِ إِحْسَانًا﴾", "[الْإِسْرَاءُ: 23]",
     "«Ота-онага яхшилик қилинглар» (Исро сураси, 23-оят)."},
    {"﴿وَلِلَّهِ عَلَى النَّاسِ حِجُّ الْبَيْتِ﴾", "[آلُ عِمْرَانَ: 97]",
     "«Одамлар зиммасида Аллоҳ учун Байтуллоҳни ҳаж қилиш бор» (Оли Имрон сураси, 97-оят)."},
};

constexpr Pair kKitaabTitles[] = {
    {"كِتَابُ الْإِيمَانِ", "Иймон китоби"},
    {"كِتَابُ الْعِلْمِ", "Илм китоби"},
    {"كِتَابُ الْوُضُوءِ", "Таҳорат китоби"},
    {"كِتَابُ الْغُسْلِ", "Ғусл китоби"},
    {"كِتَابُ الصَّلَاةِ", "Намоз китоби"},
    {"كِتَابُ مَوَاقِيتِ الصَّلَاةِ", "Намоз вақтлари китоби"},
    {"كِتَابُ الْأَذَانِ", "Азон китоби"},
    {"كِتَابُ الْجُمُعَةِ", "Жума китоби"},
    {"كِتَابُ الْعِيدَيْنِ", "Икки ҳайит китоби"},
    {"كِتَابُ الْجَنَائِزِ", "Жанозалар китоби"},
    {"كِتَابُ الزَّكَاةِ", "Закот китоби"},
    {"كِتَابُ الْحَجِّ", "Ҳаж китоби"},
    {"كِتَابُ الصَّوْمِ", "Рўза китоби"},
    {"كِتَابُ الْبُيُوعِ", "Савдо-сотиқ китоби"},
    {"كِتَابُ الْإِجَارَةِ", "Ижара китоби"},
    {"كِتَابُ الْوَكَالَةِ", "Вакиллик китоби"},
    {"كِتَابُ الْهِبَةِ", "Ҳадя китоби"},
    {"كِتَابُ الشَّهَادَاتِ", "Гувоҳликлар китоби"},
    {"كِتَابُ الصُّلْحِ", "Сулҳ китоби"},
    {"كِتَابُ الْوَصَايَا", "Васиятлар китоби"},
    {"كِتَابُ الْجِهَادِ", "Жиҳод китоби"},
    {"كِتَابُ الْمَغَازِي", "Ғазотлар китоби"},
    {"كِتَابُ التَّفْسِيرِ", "Тафсир китоби"},
    {"كِتَابُ فَضَائِلِ الْقُرْآنِ", "Қуръон фазилатлари китоби"},
    {"كِتَابُ النِّكَاحِ", "Никоҳ китоби"},
    {"كِتَابُ الطَّلَاقِ", "Талоқ китоби"},
    {"كِتَابُ الْأَطْعِمَةِ", "Таомлар китоби"},
    {"كِتَابُ الْأَشْرِبَةِ", "Ичимликлар китоби"},
    {"كِتَابُ الْمَرْضَى", "Беморлар китоби"},
    {"كِتَابُ الطِّبِّ", "Тиббиёт китоби"},
    {"كِتَابُ اللِّبَاسِ", "Кийим-кечак китоби"},
    {"كِتَابُ الْأَدَبِ", "Одоб китоби"},
    {"كِتَابُ الِاسْتِئْذَانِ", "Изн сўраш китоби"},
    {"كِتَابُ الدَّعَوَاتِ", "Дуолар китоби"},
    {"كِتَابُ الرِّقَاقِ", "Қалбни юмшатувчи сўзлар китоби"},
    {"كِتَابُ الْقَدَرِ", "Тақдир китоби"},
    {"كِتَابُ الْأَيْمَانِ وَالنُّذُورِ", "Қасамлар ва назрлар китоби"},
    {"كِتَابُ الْفَرَائِضِ", "Мерос китоби"},
    {"كِتَابُ الْحُدُودِ", "Ҳаддлар китоби"},
    {"كِتَابُ الدِّيَاتِ", "Диятлар китоби"},
    {"كِتَابُ الْفِتَنِ", "Фитналар китоби"},
    {"كِتَابُ الْأَحْكَامِ", "Ҳукмлар китоби"},
    {"كِتَابُ التَّعْبِيرِ", "Туш таъбири китоби"},
    {"كِتَابُ الذَّبَائِحِ", "Сўйилган ҳайвонлар китоби"},
    {"كِتَابُ الْأَضَاحِيِّ", "Қурбонликлар китоби"},
    {"كِتَابُ الزُّهْدِ", "Зуҳд китоби"},
    {"كِتَابُ الْمَنَاقِبِ", "Манқибалар китоби"},
    {"كِتَابُ التَّوْحِيدِ", "Тавҳид китоби"},
};

constexpr Pair kBaabTopics[] = {
    {"مَا جَاءَ فِي فَضْلِ الصَّلَاةِ", "Намознинг фазилати ҳақида"},
    {"الْإِيمَانُ قَوْلٌ وَعَمَلٌ", "Иймон сўз ва амалдир"},
    {"فَضْلِ الْعِلْمِ", "Илмнинг фазилати"},
    {"مَنْ أَحَبَّ أَنْ يُبْسَطَ لَهُ فِي رِزْقِهِ", "Ризқи кенг бўлишини истаган киши ҳақида"},
    {"حُسْنِ الْخُلُقِ", "Гўзал хулқ ҳақида"},
    {"الدُّعَاءِ عِنْدَ النَّوْمِ", "Ухлаш олдидан ўқиладиган дуо"},
    {"إِطْعَامِ الطَّعَامِ مِنَ الْإِسْلَامِ", "Таом едириш Исломдандир"},
    {"حَقِّ الْجَارِ", "Қўшнининг ҳаққи"},
    {"السِّوَاكِ", "Мисвок ҳақида"},
    {"الصَّبْرِ عَلَى الْأَذَى", "Озорга сабр қилиш"},
    {"فَضْلِ الْوُضُوءِ", "Таҳоратнинг фазилати"},
    {"مَنْ بَنَى مَسْجِدًا", "Масжид қурган киши ҳақида"},
    {"الْحَيَاءُ مِنَ الْإِيمَانِ", "Ҳаё иймондандир"},
    {"كِتَابَةِ الْعِلْمِ", "Илмни ёзиб олиш"},
    {"الصَّلَاةِ فِي الثَّوْبِ الْوَاحِدِ", "Бир кийимда намоз ўқиш"},
    {"وَقْتِ الظُّهْرِ عِنْدَ الزَّوَالِ", "Пешин вақти қуёш оққанда киради"},
    {"فَضْلِ صَلَاةِ الْجَمَاعَةِ", "Жамоат намозининг фазилати"},
    {"الصَّدَقَةِ بِالْيَمِينِ", "Садақани ўнг қўл билан бериш"},
    {"مَنْ صَامَ رَمَضَانَ إِيمَانًا وَاحْتِسَابًا", "Рамазон рўзасини иймон билан ва савоб умидида тутган киши"},
    {"فَضْلِ لَيْلَةِ الْقَدْرِ", "Қадр кечасининг фазилати"},
    {"التَّلْبِيَةِ", "Талбия айтиш ҳақида"},
    {"بَيْعِ الطَّعَامِ قَبْلَ أَنْ يُقْبَضَ", "Таомни қўлга олмасдан сотиш ҳақида"},
    {"الْوَفَاءِ بِالْعَهْدِ", "Аҳдга вафо қилиш"},
    {"أَدَاءِ الْأَمَانَةِ", "Омонатни адо этиш"},
    {"بِرِّ الْوَالِدَيْنِ", "Ота-онага яхшилик қилиш"},
    {"رَحْمَةِ الْوَلَدِ وَتَقْبِيلِهِ", "Болага меҳрибонлик қилиш ва уни ўпиш"},
    {"السَّلَامِ عَلَى الصِّبْيَانِ", "Болаларга салом бериш"},
    {"الِاسْتِغْفَارِ", "Истиғфор айтиш ҳақида"},
    {"فَضْلِ ذِكْرِ اللَّهِ", "Аллоҳни зикр қилишнинг фазилати"},
    {"الْقَصْدِ وَالْمُدَاوَمَةِ عَلَى الْعَمَلِ", "Амалда мўътадиллик ва бардавомлик"},
    {"التَّسْمِيَةِ عَلَى الطَّعَامِ", "Таом олдидан бисмиллоҳ айтиш"},
    {"الشُّرْبِ قَاعِدًا", "Ўтириб ичиш ҳақида"},
    {"عِيَادَةِ الْمَرِيضِ", "Беморни зиёрат қилиш"},
    {"مَا يُقَالُ عِنْدَ الْمُصِيبَةِ", "Мусибат етганда айтиладиган сўзлар"},
    {"الرُّؤْيَا الصَّالِحَةِ", "Солиҳ туш ҳақида"},
    {"مَنْ حَلَفَ عَلَى يَمِينٍ", "Қасам ичган киши ҳақида"},
    {"الْقَضَاءِ فِي الْمَسْجِدِ", "Масжидда ҳукм чиқариш"},
    {"إِثْمِ مَنْ ظَلَمَ شَيْئًا مِنَ الْأَرْضِ", "Ердан бир қаричини зулм билан олганнинг гуноҳи"},
    {"الْعَمَلِ بِالْعِلْمِ", "Илмга амал қилиш"},
    {"التَّوَاضُعِ", "Камтарлик ҳақида"},
};

// Pieces of the explanatory sentences that follow a translation or fill an introduction.
constexpr const char *kSubjectsPlural[] = {
    "Уламолар",   "Баъзи шарҳловчилар", "Ҳадис олимлари", "Саҳобалар",
    "Тобеъинлар", "Фақиҳлар",           "Муҳаддислар",    "Аҳли илмлар",
};
constexpr const char *kSubjectsSingular[] = {
    "Ушбу ҳадис", "Бу ривоят", "Мўъмин киши", "Ҳар бир мусулмон", "Бу боб", "Ушбу таржима",
};
constexpr const char *kAdverbials[] = {
    "ҳар доим",   "кўпинча",        "алоҳида",      "шу сабабли",   "бу ўринда",
    "ушбу бобда", "бошқа ривоятда", "Мадинада",     "сафар чоғида", "кечаси",
    "жума куни",  "Рамазон ойида",  "тонг отганда", "қисқача",      "батафсил",
};
constexpr const char *kObjects[] = {
    "намознинг фазилатини",
    "ниятнинг аҳамиятини",
    "қўшнининг ҳаққини",
    "илм ўрганишни",
    "ота-онага яхшиликни",
    "садақанинг савобини",
    "рўзанинг одобларини",
    "таҳоратнинг шартларини",
    "омонатни адо этишни",
    "ширин сўзни",
    "сабр ва шукрни",
    "Қуръон тиловатини",
    "ҳалол ризқни",
    "дуонинг одобларини",
    "ғазабни жиловлашни",
    "етимларга меҳрибонликни",
    "маъруфга буюришни",
    "шаръий ҳукмларни",
    "бу масаланинг маъносини",
    "жамоат намозини",
    "қариндошлик алоқасини",
    "ваъдага вафо қилишни",
    "эътиқоднинг софлигини",
    "ғийбатдан сақланишни",
};
constexpr const char *kVerbsPlural[] = {
    "таъкидлаганлар",   "баён қилганлар",   "тушунтирганлар", "зикр қилганлар",
    "тарғиб қилганлар", "ривоят қилганлар", "шарҳлаганлар",   "эслатиб ўтганлар",
};
constexpr const char *kVerbsSingular[] = {
    "таъкидлайди", "баён қилади", "кўрсатади", "ўргатади", "эслатади", "очиб беради",
};
constexpr const char *kDeeds[] = {
    "намозини вақтида ўқиса",
    "омонатни эгасига қайтарса",
    "ваъдасига вафо қилса",
    "етимнинг бошини силаса",
    "Қуръонни ўрганиб, уни ўргатса",
    "қўшнисига озор бермаса",
    "ғазабини ичига ютса",
    "бир мўъминнинг ҳожатини чиқарса",
    "ҳалол ризқ топиб, оиласига сарфласа",
    "тонгда Аллоҳни зикр қилса",
    "беморни зиёрат қилса",
    "ота-онасининг дуосини олса",
};
constexpr const char *kRewards[] = {
    "жаннатда бир уй", "улуғ савоб",           "кўп раҳмат",    "икки баробар ажр",
    "қиёмат куни нур", "гуноҳларига мағфират", "баракали ризқ", "хотиржамлик",
};
constexpr const char *kTopicsGenitive[] = {
    "намознинг", "рўзанинг", "илмнинг", "сабрнинг", "садақанинг", "ҳаёнинг", "тавбанинг",
};
constexpr const char *kProperties[] = {
    "улуғ амал",          "жаннатга етакловчи йўл", "иймоннинг белгиси",
    "мўъминнинг зийнати", "қалбнинг нури",          "фазилатли иш",
};
constexpr const char *kHonourVerbs[] = {
    "тарғиб қилдилар",
    "алоҳида таъкидладилар",
    "саҳобаларга ўргатдилар",
    "доимо эслатиб турдилар",
};

constexpr const char *kEditionSentences[] = {
    "Қўлингиздаги жилд «Дусар калвора» нашрининг бир қисмидир.",
    "Ҳадисларнинг арабча матни ҳаракатлари билан берилди, таржимаси эса ўзбек тилида келтирилди.",
    "Ҳар бир ҳадиснинг рақами асл нусхадаги тартиб бўйича сақланди.",
    "Бобларнинг номлари ва муқаддималари ҳам таржима қилинди.",
    "Таржимада маънога садоқат асосий мезон қилиб олинди.",
    "Изоҳлар ўқувчига ҳадиснинг маъносини тушунишда ёрдам бериш учун илова қилинди.",
    "Китобни нашрга тайёрлашда кўплаб олимлар ва муҳаррирлар қатнашди.",
    "Уларнинг ҳар бирига чуқур миннатдорчилик билдирамиз.",
    "Баъзи истилоҳлар матн ичида қисқача шарҳланди.",
    "Ўқувчиларимиздан китоб ҳақидаги фикр ва мулоҳазаларини кутиб қоламиз.",
};

constexpr const char *kMuqaddimaTitles[] = {
    "МУҚАДДИМА",  "ЖИЛДНИНГ ТУЗИЛИШИ", "ТАРЖИМА ҲАҚИДА",
    "ИСТИЛОҲЛАР", "ҲАДИС ИЛМИ ҲАҚИДА", "МИННАТДОРЧИЛИК",
};

void append(std::string &out, int value) {
    out += std::to_string(value);
}

// Removes the Arabic vowel and reading marks (U+064B..U+065F and U+0670) from UTF-8 text; these
// are two-byte sequences, so no other character can be cut.
std::string withoutHarakat(const std::string &text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0xD9 && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if ((trail >= 0x8B && trail <= 0x9F) || trail == 0xB0) {
                ++i;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// One explanatory Uzbek sentence, sometimes with a bold object.
void appendSentence(Rng &rng, std::string &out) {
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

void appendSentences(Rng &rng, std::string &out, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        appendSentence(rng, out);
    }
}

// How many sayings make up a hadith: most are short, a few run long.
int matnLength(Rng &rng) {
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
    static const std::string alif = "ا";
    out += std::string(name).starts_with(alif) ? " عَنِ " : " عَنْ ";
    out += name;
}

struct HadithText {
    std::string ar;
    std::string arPlain;
    std::string uz;
};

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
        if (link == previous)
            continue;
        appendAn(ar, link);
        previous = link;
    }
    uz += "<b>";
    append(uz, number);
    uz += ".</b> ";

    // A repeated chain: the text is that of the hadith before it.
    if (number > 1 && rng.percent(5)) {
        ar += " بِهَذَا الْإِسْنَادِ مِثْلَهُ.";
        uz += "Юқоридаги ҳадис бошқа санад билан ҳам худди шундай ривоят қилинган.";
        text.arPlain = withoutHarakat(ar);
        return;
    }

    const Companion &companion = rng.pick(kCompanions);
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

std::string kitaabIntroduction(Rng &rng, const char *uzTitle) {
    std::string html = "<p><b>";
    html += uzTitle;
    html += "</b>. ";
    appendSentences(rng, html, rng.between(2, 6));
    html += "</p>";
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
    if (p < 65)
        return html;
    if (p < 80) {
        const Verse &verse = rng.pick(kVerses);
        html += "<p>Аллоҳ таолонинг ушбу сўзи:</p><arabic>";
        html += verse.ar;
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
    const int paragraphs = rng.between(6, 14);
    for (int i = 0; i < paragraphs; ++i) {
        html += "<p>";
        if (rng.percent(40)) {
            html += rng.pick(kEditionSentences);
            html += ' ';
        }
        appendSentences(rng, html, rng.between(3, 9));
        html += "</p>";
        if (rng.percent(15)) {
            html += "<arabic>";
            html += rng.pick(kMatn).ar;
            html += "</arabic>";
        }
    }
    return html;
}

// The tree of a volume before any text is made.
struct BaabPlan {
    int kitaab = 0;
    int number = 0;
    int size = 0;
};
struct HadithPlan {
    int kitaab = 0;
    int baab = -1; // -1: the hadith belongs to its kitaab directly
    bool withoutKitaab = false;
};
struct VolumePlan {
    std::vector<BaabPlan> baabs;
    std::vector<HadithPlan> hadiths;
    int largestBaab = 0;
};

int baabSize(Rng &rng) {
    const int p = rng.below(100);
    if (p < 4)
        return 0;
    if (p < 55)
        return 1;
    if (p < 79)
        return rng.between(2, 3);
    if (p < 93)
        return rng.between(4, 10);
    if (p < 99)
        return rng.between(11, 40);
    return rng.between(41, 120);
}

// The second kitaab (of three or more) has no baabs at all, only direct hadiths and an
// introduction; the first has a few direct hadiths before its baabs; one kitaab holds a baab of
// about 4% of the volume (300 hadiths in a full one).
constexpr int kNoBaabKitaab = 1;

int bigKitaabIndex(int kitaabs) {
    return kitaabs >= 3 ? std::max(2, kitaabs / 3) : 0;
}

VolumePlan planVolume(Rng &rng, int kitaabs, int hadiths) {
    VolumePlan plan;
    const int big = hadiths >= 50 ? hadiths * 4 / 100 : 0;
    const int bigKitaab = bigKitaabIndex(kitaabs);

    std::vector<std::int64_t> weights(static_cast<std::size_t>(kitaabs));
    std::int64_t total = 0;
    for (auto &weight : weights) {
        weight = 2 + rng.below(7) + (rng.percent(10) ? 12 : 0);
        total += weight;
    }
    const int shared = hadiths - big;
    std::vector<int> counts(static_cast<std::size_t>(kitaabs));
    int given = 0;
    for (int i = 0; i < kitaabs; ++i) {
        counts[std::size_t(i)] = static_cast<int>(shared * weights[std::size_t(i)] / total);
        given += counts[std::size_t(i)];
    }
    for (int i = 0; given < shared; ++i, ++given)
        ++counts[std::size_t(i % kitaabs)];

    std::vector<int> eligibleForNull;
    for (int k = 0; k < kitaabs; ++k) {
        const int n = counts[std::size_t(k)];
        int direct = 0;
        if (kitaabs >= 3 && k == kNoBaabKitaab)
            direct = n;
        else if (n >= 2 && (k == 0 || rng.percent(20)))
            direct = 1 + rng.below(std::min(4, n - 1));
        for (int i = 0; i < direct; ++i)
            plan.hadiths.push_back({k, -1, false});
        if (kitaabs >= 3 && k == kNoBaabKitaab)
            continue;

        std::vector<int> sizes;
        for (int left = n - direct; left > 0;) {
            const int size = std::min(baabSize(rng), left);
            sizes.push_back(size);
            left -= size;
        }
        int bigPosition = -1;
        if (k == bigKitaab && big > 0) {
            bigPosition = rng.below(static_cast<int>(sizes.size()) + 1);
            sizes.insert(sizes.begin() + bigPosition, big);
        }
        if (sizes.empty())
            sizes.push_back(0);
        for (std::size_t b = 0; b < sizes.size(); ++b) {
            const int baab = static_cast<int>(plan.baabs.size());
            plan.baabs.push_back({k, static_cast<int>(b) + 1, sizes[b]});
            plan.largestBaab = std::max(plan.largestBaab, sizes[b]);
            for (int i = 0; i < sizes[b]; ++i) {
                if (static_cast<int>(b) != bigPosition)
                    eligibleForNull.push_back(static_cast<int>(plan.hadiths.size()));
                plan.hadiths.push_back({k, baab, false});
            }
        }
    }

    // A few hadiths of a baab that name no kitaab.
    int withoutKitaab = hadiths >= 20 ? std::max(1, hadiths / 1250) : 0;
    withoutKitaab = std::min<int>(withoutKitaab, static_cast<int>(eligibleForNull.size()));
    for (int marked = 0; marked < withoutKitaab;) {
        HadithPlan &hadith = plan.hadiths[std::size_t(
            eligibleForNull[std::size_t(rng.below(static_cast<int>(eligibleForNull.size())))])];
        if (hadith.withoutKitaab)
            continue;
        hadith.withoutKitaab = true;
        ++marked;
    }
    return plan;
}

// A prepared insert; a failure of any step throws.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(_statement); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &integer(int index, std::int64_t value) {
        check(sqlite3_bind_int64(_statement, index, value));
        return *this;
    }
    Insert &null(int index) {
        check(sqlite3_bind_null(_statement, index));
        return *this;
    }
    // The text must live until run().
    Insert &text(int index, const std::string &value) {
        check(sqlite3_bind_text(_statement, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_STATIC));
        _bytes += static_cast<std::int64_t>(value.size());
        return *this;
    }
    void run() {
        if (sqlite3_step(_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(_db));
        check(sqlite3_reset(_statement));
        check(sqlite3_clear_bindings(_statement));
    }
    std::int64_t bytes() const { return _bytes; }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(_db));
    }
    sqlite3 *_db;
    sqlite3_stmt *_statement = nullptr;
    std::int64_t _bytes = 0;
};

void execute(sqlite3 *db, const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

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

void writeVolume(sqlite3 *db, const VolumeOptions &options, VolumeSummary &summary) {
    Rng rng(options.seed);
    const VolumePlan plan = planVolume(rng, options.kitaabs, options.hadiths);

    execute(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    execute(db, "BEGIN");
    execute(db, kSchema);

    // Kitaab ids and kitaab numbers never coincide, so a reader that confuses the two (direct
    // hadiths carry the number, not the id) shows wrong lists at once.
    const auto kitaabId = [&](int k) { return std::int64_t(options.kitaabs) + k + 1; };
    const auto kitaabNumber = [](int k) { return std::int64_t(k) + 1; };

    std::int64_t bytes = 0;
    {
        Insert insert(db, "INSERT INTO kalvora_kitaab VALUES (?, ?, ?, ?, ?, ?)");
        constexpr int titleCount = static_cast<int>(std::size(kKitaabTitles));
        for (int k = 0; k < options.kitaabs; ++k) {
            const Pair &title = kKitaabTitles[k % titleCount];
            std::string ar = title.ar;
            std::string plain = title.uz;
            if (k >= titleCount) {
                const int part = k / titleCount + 1;
                ar += " (" + std::to_string(part) + ")";
                plain += " (" + std::to_string(part) + "-қисм)";
            }
            const std::string uzTitle = "<b>" + plain + "</b>";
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
        HadithText text;
        for (std::size_t h = 0; h < plan.hadiths.size(); ++h) {
            const HadithPlan &hadith = plan.hadiths[h];
            const int number = static_cast<int>(h) + 1;
            buildHadith(rng, number, text);
            const std::string hadisNr = std::to_string(number);
            insert.integer(1, number).integer(2, hadith.baab < 0 ? 0 : hadith.baab + 1);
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
    execute(db, "COMMIT");

    summary.kitaabs = options.kitaabs;
    summary.baabs = static_cast<int>(plan.baabs.size());
    summary.hadiths = static_cast<int>(plan.hadiths.size());
    summary.muqaddimaSections = static_cast<int>(std::size(kMuqaddimaTitles));
    summary.textBytes = bytes;
    summary.largestBaab = plan.largestBaab;
}

constexpr const char *kUsage = "--out FILE --seed N [--kitaabs K] [--hadiths H]";

int runMakeVolume(const QStringList &arguments) {
    QTextStream err(stderr);
    const auto bad = [&](const QString &reason) {
        err << "make-volume: " << reason << "\nusage: dusarkalvora-cli make-volume " << kUsage
            << '\n';
        return 2;
    };
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));

    QString out;
    bool haveSeed = false;
    VolumeOptions options;
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return bad(QStringLiteral("%1 needs a value").arg(name));
        }
        if (seen.contains(name))
            return bad(QStringLiteral("%1 given twice").arg(name));
        seen.append(name);

        bool ok = false;
        if (name == QLatin1String("--out")) {
            if (value.isEmpty())
                return bad(QStringLiteral("--out needs a file name"));
            out = value;
        } else if (name == QLatin1String("--seed")) {
            const quint64 seed =
                digits.match(value).hasMatch() ? value.toULongLong(&ok) : quint64(0);
            if (!ok)
                return bad(QStringLiteral("--seed must be a whole number, not \"%1\"").arg(value));
            options.seed = seed;
            haveSeed = true;
        } else if (name == QLatin1String("--kitaabs")) {
            const int kitaabs = digits.match(value).hasMatch() ? value.toInt(&ok) : 0;
            if (!ok || kitaabs < 1 || kitaabs > kMaxVolumeKitaabs)
                return bad(QStringLiteral("--kitaabs must be 1 to %1").arg(kMaxVolumeKitaabs));
            options.kitaabs = kitaabs;
        } else if (name == QLatin1String("--hadiths")) {
            const int hadiths = digits.match(value).hasMatch() ? value.toInt(&ok) : -1;
            if (!ok || hadiths < 0 || hadiths > kMaxVolumeHadiths)
                return bad(QStringLiteral("--hadiths must be 0 to %1").arg(kMaxVolumeHadiths));
            options.hadiths = hadiths;
        } else {
            return bad(QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (out.isEmpty())
        return bad(QStringLiteral("--out is required"));
    if (!haveSeed)
        return bad(QStringLiteral("--seed is required"));

    QString error;
    VolumeSummary summary;
    if (!generateVolume(out, options, &error, &summary)) {
        err << "make-volume: " << error << '\n';
        return 1;
    }
    err << QStringLiteral("make-volume: %1: %2 kitaabs, %3 baabs (largest %4 hadiths), %5 "
                          "hadiths, %6 introduction sections, %7 MB of text\n")
               .arg(out)
               .arg(summary.kitaabs)
               .arg(summary.baabs)
               .arg(summary.largestBaab)
               .arg(summary.hadiths)
               .arg(summary.muqaddimaSections)
               .arg(double(summary.textBytes) / 1e6, 0, 'f', 1);
    return 0;
}

const CliCommand makeVolume({QStringLiteral("make-volume")}, QString::fromLatin1(kUsage),
                            runMakeVolume);

} // namespace

bool generateVolume(const QString &path, const VolumeOptions &options, QString *error,
                    VolumeSummary *summary) {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (options.kitaabs < 1 || options.kitaabs > kMaxVolumeKitaabs || options.hadiths < 0 ||
        options.hadiths > kMaxVolumeHadiths)
        return fail(QStringLiteral("the volume size is out of range"));

    // Built beside the target and moved into place when complete, so that a reader never sees a
    // half-written volume.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK) {
        const QString reason =
            QStringLiteral("cannot create %1: %2")
                .arg(partial, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        db.reset();
        QFile::remove(partial);
        return fail(reason);
    }
    VolumeSummary made;
    try {
        writeVolume(db.get(), options, made);
    } catch (const std::exception &e) {
        db.reset();
        QFile::remove(partial);
        return fail(
            QStringLiteral("cannot write %1: %2").arg(partial, QString::fromUtf8(e.what())));
    }
    if (sqlite3_close(db.release()) != SQLITE_OK) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot close %1").arg(partial));
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot replace %1").arg(path));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot move %1 to %2").arg(partial, path));
    }
    if (summary)
        *summary = made;
    return true;
}
