// One relayout of the home frame when the window changes between 1000 x 700 and full HD: the
// design units change, every widget re-applies its sizes, the layouts settle and a frame is
// painted.
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "ui/screens/home/home_screen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

static void BM_HomeFrameResize(benchmark::State &state) {
    UiFixture ui;
    HomeScreen home;
    home.resize(1440, 900);
    home.show();
    QApplication::processEvents();
    const QSize sizes[] = {QSize(1000, 700), QSize(1920, 1080)};
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QSize size = sizes[i++ % 2];
        ScreenUtil::instance().setSize(QSizeF(size));
        home.resize(size);
        QApplication::sendPostedEvents();
        QPainter painter(&frame);
        home.render(&painter);
    }
    state.SetLabel("one relayout + paint, alternating 1000x700 / 1920x1080");
}
BENCHMARK(BM_HomeFrameResize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv) {
    TestEnvironment environment;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
