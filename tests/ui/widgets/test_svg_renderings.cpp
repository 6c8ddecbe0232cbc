// The PNG renderings of the SVG pictures (made at build time by tools/svg_png) are what the
// program draws where it has no SVG renderer: drawn through the same helper, each picture must
// look like the one drawn from its vector file, at the sizes the screens use, tinted or not.
#include "engine/asset_loader.h"
#include "ui/widgets/svg_icon.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

#include <cmath>
#include <optional>

namespace {
struct Difference {
    double mean = 0; // average over all channels of all pixels, 0..255
    int largest = 0; // the largest of any channel of any pixel
    double coveredVector = 0;
    double coveredRendering = 0;
    double inkMoved = 0; // the coverage that differs, as a share of the picture's coverage
};

Difference compare(const QImage &a, const QImage &b) {
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int channels[4] = {std::abs(qRed(p[column]) - qRed(q[column])),
                                     std::abs(qGreen(p[column]) - qGreen(q[column])),
                                     std::abs(qBlue(p[column]) - qBlue(q[column])),
                                     std::abs(qAlpha(p[column]) - qAlpha(q[column]))};
            for (int c : channels) {
                sum += c;
                d.largest = std::max(d.largest, c);
            }
            d.inkMoved += channels[3] / 255.0;
            d.coveredVector += qAlpha(p[column]) / 255.0;
            d.coveredRendering += qAlpha(q[column]) / 255.0;
        }
    }
    d.mean = sum / (4.0 * x.width() * x.height());
    d.inkMoved = d.coveredVector > 0 ? d.inkMoved / d.coveredVector : 1.0;
    return d;
}
// Only the edges' antialiasing may differ: the vector renderer covers each edge pixel by its
// exact area, the rendering by the average of the larger picture's pixels. (Measured: at most
// 5 % of the coverage differs for the same picture, over 20 % for two different ones.)
bool alike(const Difference &d) {
    return d.mean < 12.0 && d.inkMoved < 0.12 &&
           std::abs(d.coveredVector - d.coveredRendering) <= 0.08 * d.coveredVector + 2;
}

QString describe(const Difference &d) {
    return QStringLiteral("mean difference %1, largest %2, covered %3 vs %4, ink moved %5")
        .arg(d.mean)
        .arg(d.largest)
        .arg(d.coveredVector)
        .arg(d.coveredRendering)
        .arg(d.inkMoved);
}
} // namespace

class TestSvgRenderings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPictureHasARendering();
    void renderingLooksLikeThePicture_data();
    void renderingLooksLikeThePicture();
    void anotherPictureIsToldApart_data();
    void anotherPictureIsToldApart();
    void aMissingRenderingDrawsNothing();
};

void TestSvgRenderings::everyPictureHasARendering() {
    const QDir svg(dusar::engine::AssetLoader::path(QStringLiteral("assets/svg")));
    const QStringList pictures = svg.entryList({QStringLiteral("*.svg")}, QDir::Files);
    QVERIFY(!pictures.isEmpty());
    for (const QString &picture : pictures) {
        const QString png = picture.chopped(4) + QStringLiteral(".png");
        QImage image(svg.filePath(png));
        QVERIFY2(!image.isNull(), qPrintable(png));
        // Sharp at twice the largest size any screen draws it: never below 256 pixels.
        QVERIFY2(std::max(image.width(), image.height()) >= 256, qPrintable(png));
    }
}

void TestSvgRenderings::renderingLooksLikeThePicture_data() {
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<std::optional<QColor>>("tint");
    const QDir svg(dusar::engine::AssetLoader::path(QStringLiteral("assets/svg")));
    for (const QString &picture : svg.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        const QString asset = QStringLiteral("assets/svg/") + picture;
        const QByteArray name = picture.toUtf8();
        // A picture is drawn in its own proportions: a box of them, its shorter side the size.
        // A wide ornament (the introduction banner, 4 : 1) is never drawn an icon's height:
        // below 48 pixels its hair-thin strokes are all a rendering could differ in.
        const QSizeF natural = SvgIcon::naturalSize(asset);
        const bool wide = !natural.isEmpty() && natural.width() >= 2 * natural.height();
        const auto box = [&natural, wide](int side) {
            if (natural.isEmpty())
                return QSize(side, side);
            const int shorter = wide ? std::max(side, 48) : side;
            return natural.scaled(QSizeF(shorter, shorter), Qt::KeepAspectRatioByExpanding)
                .toSize();
        };
        QTest::newRow(name + " 24 px") << asset << box(24) << 1.0 << std::optional<QColor>();
        QTest::newRow(name + " 24 px tinted at 200 %")
            << asset << box(24) << 2.0 << std::optional<QColor>(QColor(0xFF9825));
        QTest::newRow(name + " 120 px") << asset << box(120) << 1.5 << std::optional<QColor>();
    }
    QTest::newRow("logo as on the splash, 200 %")
        << QStringLiteral("assets/svg/logo.svg") << QSize(420, 420) << 2.0
        << std::optional<QColor>();
    QTest::newRow("introduction banner") << QStringLiteral("assets/svg/muqaddima_container.svg")
                                         << QSize(240, 120) << 2.0 << std::optional<QColor>();
}

void TestSvgRenderings::renderingLooksLikeThePicture() {
    QFETCH(QString, asset);
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(std::optional<QColor>, tint);
    const QImage vector = SvgIcon::render(asset, size, tint, ratio).toImage();
    const QImage rendering = SvgIcon::renderFromRendering(asset, size, tint, ratio).toImage();
    QCOMPARE(rendering.size(), vector.size());
    QCOMPARE(rendering.devicePixelRatio(), vector.devicePixelRatio());
    if (const QByteArray shots = qgetenv("DUSAR_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // Side by side, the picture from its vector file on the left, on white.
        QImage pair(vector.width() * 2, vector.height(), QImage::Format_ARGB32);
        pair.fill(Qt::white);
        QPainter painter(&pair);
        QImage left = vector, right = rendering;
        left.setDevicePixelRatio(1);
        right.setDevicePixelRatio(1);
        painter.drawImage(0, 0, left);
        painter.drawImage(vector.width(), 0, right);
        painter.end();
        QDir().mkpath(QString::fromLocal8Bit(shots));
        pair.scaled(pair.size() * 4)
            .save(QString::fromLocal8Bit(shots) + QStringLiteral("/svg-") +
                  QString::fromLatin1(QTest::currentDataTag())
                      .replace(QLatin1Char(' '), QLatin1Char('_')) +
                  QStringLiteral(".png"));
    }
    const Difference d = compare(vector, rendering);
    QVERIFY2(alike(d), qPrintable(describe(d)));
    QVERIFY(d.coveredRendering > 0);
}

void TestSvgRenderings::anotherPictureIsToldApart_data() {
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QSize>("size");
    QTest::newRow("sun for moon") << QStringLiteral("assets/svg/sun.svg")
                                  << QStringLiteral("assets/svg/moon.svg") << QSize(24, 24);
    QTest::newRow("open book for closed")
        << QStringLiteral("assets/svg/icon_book_open.svg")
        << QStringLiteral("assets/svg/icon_book_closed.svg") << QSize(24, 24);
    QTest::newRow("trash for thin trash")
        << QStringLiteral("assets/svg/trash.svg") << QStringLiteral("assets/svg/trash_thin.svg")
        << QSize(120, 120);
    QTest::newRow("previous for next") << QStringLiteral("assets/svg/prev.svg")
                                       << QStringLiteral("assets/svg/next.svg") << QSize(24, 24);
}

// The likeness above tells pictures apart: another picture's rendering is not taken for it.
void TestSvgRenderings::anotherPictureIsToldApart() {
    QFETCH(QString, drawn);
    QFETCH(QString, other);
    QFETCH(QSize, size);
    const QImage vector = SvgIcon::render(drawn, size, std::nullopt, 1.0).toImage();
    const QImage rendering = SvgIcon::renderFromRendering(other, size, std::nullopt, 1.0).toImage();
    const Difference d = compare(vector, rendering);
    QVERIFY2(!alike(d), qPrintable(describe(d)));
}

void TestSvgRenderings::aMissingRenderingDrawsNothing() {
    const QImage image =
        SvgIcon::renderFromRendering(QStringLiteral("assets/svg/no-such-picture.svg"),
                                     QSize(24, 24), std::nullopt, 1.0)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(24, 24));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

QTEST_MAIN(TestSvgRenderings)
#include "test_svg_renderings.moc"
