// Both script conversions on about 10 MB (UTF-16) of book-like Uzbek text with markup, and the
// plain replace-all rendering of the Latin → Cyrillic rules for comparison.
#include "unit/translit/literal_rules.h"
#include "utils/transliteration/transleyt.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Counted in bytes of UTF-16, two per QString character here, so the target is 5,242,880
// characters.
constexpr qsizetype targetBytes = 10 * 1024 * 1024;

const QStringList &words() {
    // Each piece of the literal but the last ends in a space; without it the last word of one line
    // would join the first word of the next.
    static const QStringList list =
        QString::fromUtf8(
            "ҳадис китоб боб Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар айтди ривоят қилинади "
            "Абу Ҳурайра розияллоҳу анҳу Оиша онамиз Умар ибн Хаттоб намоз рўза закот ҳаж иймон "
            "Ислом мусулмон одам киши ўғил қиз ота она ер осмон сув нон уй йўл кеча кундуз эрта "
            "кечқурун бугун эртага ҳаммаси бирор ҳеч нарса яхши ёмон ҳақида учун билан кейин "
            "олдин юрди келди кетди кўрди эшитди сўради жавоб берди Пайғамбар саҳобалар "
            "тобеинлар Макка Мадина масжид қибла Қуръон маъно таъбир шаръий мўъжиза ғазот ёзди "
            "ёш Ўзбекистон Тошкент Европа концерт Исҳоқ Исмоил Яҳё Юсуф эътибор мазҳаб аҳли илм "
            "ҳикмат сабр шукр дуо зикр Ражаб Шаъбон Рамазон ҳижрий йил ой ҳафта соат бир икки уч "
            "тўрт беш олти етти саккиз тўққиз ўн ким нима қачон қаерда нега шундай бундай")
            .split(u' ', Qt::SkipEmptyParts);
    return list;
}

// Paragraphs of hadith-like Cyrillic text, each in a tag, with a few emphasised words, a
// heading in capitals now and then, and the punctuation of the books.
QString cyrillicText() {
    // Built once, on the first call. The library may call a benchmark function several times while
    // it settles the iteration count, and the static keeps those calls from generating the text
    // again.
    static const QString text = [] {
        // The fixed seed gives repeated runs of one build the same text, so their times can be
        // compared.
        std::mt19937 random(20240517u);
        const QStringList &list = words();
        std::uniform_int_distribution<qsizetype> word(0, list.size() - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        // Repeated entries act as weights: five of the nine are a plain space, so about 56 % of
        // the gaps between words carry no punctuation.
        static const QStringList punctuation = {" ", " ", " ", " ", " ", ", ", ". ", ": ", " – "};
        std::uniform_int_distribution<qsizetype> mark(0, punctuation.size() - 1);

        QString result;
        // The reserve is in characters, hence the halving; the extra 4096 leaves room for the
        // paragraph that crosses the target.
        result.reserve(targetBytes / 2 + 4096);
        int paragraph = 0;
        // The size is checked only between paragraphs, so the text ends with a closed tag and runs
        // slightly past the target.
        while (result.size() * 2 < targetBytes) {
            ++paragraph;
            if (paragraph % 7 == 0)
                result += "<h3>" + QString::number(paragraph) + "-БОБ. " +
                          list[word(random)].toUpper() + ' ' + list[word(random)].toUpper() +
                          "</h3>\n";
            result += "<p class=\"hadis\">";
            // Gives 20 to 119 words, as percent yields 0 to 99.
            const int length = 20 + percent(random);
            for (int i = 0; i < length; ++i) {
                QString w = list[word(random)];
                if (i == 0)
                    w = w.left(1).toUpper() + w.mid(1);
                // True for 0 to 3, so about 4 words in 100 are emphasised.
                if (percent(random) < 4)
                    result += "<b>" + w + "</b>";
                else
                    result += w;
                result += i + 1 == length ? QStringLiteral(".") : punctuation[mark(random)];
            }
            result += "</p>\n";
        }
        return result;
    }();
    return text;
}

QString latinText() {
    // Derived from the Cyrillic text by the conversion under test, so a change to toLatin also
    // changes the input of the benchmarks that convert back.
    static const QString text = Transleyt::toLatin(cyrillicText());
    return text;
}

// The input arrives ready made, so building the texts stays outside the timed loop.
void run(benchmark::State &state, const QString &input, QString (*convert)(const QString &)) {
    for (auto _ : state) {
        QString output = convert(input);
        // Keeps the compiler from dropping a conversion whose result is otherwise unused.
        benchmark::DoNotOptimize(output.constData());
    }
    // Throughput counts the input, not the output, whose length may differ between the scripts.
    state.SetBytesProcessed(state.iterations() * input.size() * qsizetype(sizeof(char16_t)));
    state.counters["input_MB"] = double(input.size() * 2) / (1024 * 1024);
}

void BM_ToLatin(benchmark::State &state) {
    run(state, cyrillicText(), &Transleyt::toLatin);
}

void BM_ToCyrilic(benchmark::State &state) {
    run(state, latinText(), &Transleyt::toCyrilic);
}

// The replace-all passes one after the other, as the rules are written.
void BM_ToCyrilicLiteralPasses(benchmark::State &state) {
    // Same input as BM_ToCyrilic, so the two times compare directly.
    run(state, latinText(), &LiteralRules::toCyrilic);
}

void BM_ToLatinLiteralWalk(benchmark::State &state) {
    run(state, cyrillicText(), &LiteralRules::toLatin);
}

// Book text shown in the Cyrillic script: nothing to change, the common case of the reader.
void BM_ToCyrilicOnCyrillic(benchmark::State &state) {
    run(state, cyrillicText(), &Transleyt::toCyrilic);
}

// Interface labels: many short calls.
void BM_ShortLabels(benchmark::State &state) {
    // Four labels are Latin and four Cyrillic, so in either direction half of them are already in
    // the target script.
    static const QStringList labels = {"Kitoblar",      "Хатчўп",    "Ortga qaytish", "Юклаб олиш",
                                       "Dastur haqida", "Муқаддима", "Sozlamalar",    "Қидириш"};
    const bool latin = state.range(0) != 0;
    // Summed per label because their lengths differ. One iteration is all eight labels, so the
    // reported time covers eight calls.
    qsizetype bytes = 0;
    for (auto _ : state) {
        for (const QString &label : labels) {
            QString output = latin ? Transleyt::toLatin(label) : Transleyt::toCyrilic(label);
            benchmark::DoNotOptimize(output.constData());
            bytes += label.size() * qsizetype(sizeof(char16_t));
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetLabel(latin ? "toLatin" : "toCyrilic");
}

} // namespace

BENCHMARK(BM_ToLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCyrilic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCyrilicLiteralPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToLatinLiteralWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCyrilicOnCyrillic)->Unit(benchmark::kMillisecond);
// Argument 1 runs toLatin and 0 runs toCyrilic.
BENCHMARK(BM_ShortLabels)->Arg(1)->Arg(0);

BENCHMARK_MAIN();
