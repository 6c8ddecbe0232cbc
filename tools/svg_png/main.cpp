// Renders SVG pictures to PNG files at build time, for a build of the program that has no SVG
// renderer (Windows). Each picture is drawn with its proportions kept, its longer side at the
// number of pixels given for it (or the default).
//   svg_png --out DIR [--side N] [--side-of NAME.svg=N ...] FILE.svg ...
// writes DIR/NAME.png for every FILE.svg.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    QString out;
    int side = 256;
    QHash<QString, int> sides;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--out") && hasValue) {
            out = arguments[++i];
        } else if (argument == QLatin1String("--side") && hasValue) {
            side = arguments[++i].toInt();
        } else if (argument == QLatin1String("--side-of") && hasValue) {
            const QStringList pair = arguments[++i].split(QLatin1Char('='));
            if (pair.size() != 2 || pair[1].toInt() <= 0) {
                std::fprintf(stderr, "svg_png: --side-of takes NAME.svg=PIXELS\n");
                return 2;
            }
            sides.insert(pair[0], pair[1].toInt());
        } else {
            files << argument;
        }
    }
    if (out.isEmpty() || files.isEmpty() || side <= 0) {
        std::fprintf(stderr, "usage: svg_png --out DIR [--side N] [--side-of NAME.svg=N ...] "
                             "FILE.svg ...\n");
        return 2;
    }
    QDir().mkpath(out);
    for (const QString &file : std::as_const(files)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svg_png: %s is no SVG picture\n", qPrintable(file));
            return 1;
        }
        const QFileInfo info(file);
        const int longer = sides.value(info.fileName(), side);
        // The proportions and the clip the reader draws the picture with: its view box (or its
        // own size without one), nothing outside it.
        const QRectF box = renderer.viewBoxF();
        const QSizeF natural = box.isEmpty() ? QSizeF(renderer.defaultSize()) : box.size();
        const QSize size = natural.scaled(QSizeF(longer, longer), Qt::KeepAspectRatio).toSize();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)));
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        const QString target = QDir(out).filePath(info.completeBaseName() + QStringLiteral(".png"));
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "svg_png: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
