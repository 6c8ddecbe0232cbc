// Typing a note in the note editor of a hadith card, with the hadith view open on a baab of 300
// long hadiths at the design size on the offscreen platform: each keystroke delivered to the
// editor, then the part of the view the editor covers drawn again as the window system would
// ask for it (goal: 16 ms per keystroke, the longest of them included). The note grows to about
// 2,000 characters while it is typed.
#include "bench_clock.h"
#include "bench_fixtures.h"

#include "core/bloc_registry.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_note_editor.h"
#include "ui/screens/hadith/hadith_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace bench_clock;

QList<HadithModel> hadiths() {
    QList<HadithModel> list;
    for (int i = 0; i < 300; ++i) {
        HadithModel h;
        h.id = 5000 + i;
        h.idBaab = 10;
        h.idKitaab = 3;
        h.hadisNr = QString::number(i + 1);
        while (h.arContent.size() < 900)
            h.arContent += QStringLiteral("حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ ");
        while (h.uzContent.size() < 1200)
            h.uzContent += QStringLiteral("Абдуллоҳ ибн Юсуф бизга ҳадис айтиб берди, деди: Молик "
                                          "хабар берди. ");
        list << h;
    }
    return list;
}

void BM_NoteKeystroke(benchmark::State &state) {
    KalvoraBaabModel baab;
    baab.id = 10;
    baab.idKitaab = 3;
    baab.baabNumber = 1;
    KitaabModel kitaab;
    kitaab.id = 3;
    kitaab.uzTitlePlain = QStringLiteral("Иймон китоби");
    HadithView view(baab, kitaab, hadiths(), std::nullopt, 236);
    view.resize(1440, 900);
    view.show();
    QCoreApplication::processEvents();
    HadithListArea *list = view.listArea();
    // The list's background passes over the other cards belong to its opening, not to typing.
    while (list->isMeasuring())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    list->openNoteEditor(1);
    QCoreApplication::processEvents();
    QPlainTextEdit *edit = list->noteEditor()->textEdit();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    const QString typed = QStringLiteral("Bu hadis niyat haqida: amal niyatga qarab baholanadi. ");
    std::vector<double> times;
    int at = 0;
    for (auto _ : state) {
        const QChar letter = typed.at(at++ % typed.size());
        const auto start = Clock::now();
        QTest::keyClick(edit, letter.toLatin1());
        QCoreApplication::processEvents();
        const QRect editor(list->noteEditor()->mapTo(&view, QPoint(0, 0)),
                           list->noteEditor()->size());
        {
            QPainter painter(&frame);
            view.render(&painter, editor.topLeft(), QRegion(editor));
        }
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    if (edit->toPlainText().size() < int(times.size()) || !list->noteEditor()->isVisible())
        state.SkipWithError("the editor did not take the keystrokes");
    const double worst = *std::max_element(times.begin(), times.end());
    const auto over = std::count_if(times.begin(), times.end(), [](double t) { return t > 16; });
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = worst;
    state.counters["over_16ms"] = double(over);
    std::printf("note keystroke, 300-hadith baab: median %.2f ms, worst %.2f ms (the first %.2f "
                "ms), %d of %zu keys over 16 ms; goal at most 16 ms\n",
                median(times), worst, times.front(), int(over), times.size());
}
BENCHMARK(BM_NoteKeystroke)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The notes and settings of the run go to a folder of its own.
    QTemporaryDir home;
    bench_fixtures::pointHomeAt(home.path());
    QApplication app(argc, argv);
    bench_fixtures::nameAsTheReader();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BlocRegistry registry;
    bench_fixtures::prepareScreens(registry);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
