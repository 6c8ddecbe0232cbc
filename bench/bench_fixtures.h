#pragma once

#include "app_root.h"
#include "core/bloc_registry.h"
#include "data/models/book_payload.h"
#include "data/models/bookmark_model.h"
#include "ui/screens/books/cover_cache.h"
#include "utils/settings/slider_value.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>

#include <stdexcept>

// Data and set-up shared by the benchmarks of the screens, so that two benchmarks of the same
// screen measure it on the same material.
namespace bench_fixtures {

// A volume's cover as the publisher serves it (PNG, 300 x 430), coloured by its id so that
// covers differ.
inline QByteArray coverPng(int id) {
    QImage image(300, 430, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((id * 47) % 360, 160, 140));
    QPainter painter(&image);
    painter.fillRect(0, 140, 300, 50, QColor(240, 230, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The cover of `book` in the cover cache, as an earlier run leaves it.
inline void keepCover(const BookPayload &book) {
    QSaveFile file(CoverCache::instance().fileOf(book.image));
    file.open(QIODevice::WriteOnly);
    file.write(coverPng(int(book.id)));
    file.commit();
}

// A bookmark of the size of a long hadith (about 1,800 Arabic and 2,400 Uzbek characters, the
// Uzbek in markup); `number` makes its texts, hadith and baab numbers its own.
inline BookmarkModel longBookmark(qint64 hadithId, qint64 mainBookId, qint64 number,
                                  const QString &bookTitle) {
    BookmarkModel model;
    model.hadithId = hadithId;
    model.mainBookId = mainBookId;
    model.hadisNumber = QString::number(number);
    model.bobNumber = number % 97;
    model.bookTitle = bookTitle;
    QString arabic;
    QString uzbek;
    while (arabic.size() < 1800)
        arabic += QStringLiteral("حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ ");
    while (uzbek.size() < 2400)
        uzbek += QStringLiteral("<p>Абдуллоҳ ибн Юсуф бизга ҳадис айтиб берди, деди: Молик хабар "
                                "берди.</p> ");
    model.arContent = arabic + QString::number(number);
    model.uzContent = uzbek + QString::number(number);
    return model;
}

// The root's long-lived machines in `registry`, made the current one, with the text sizes the
// reading screens read even where the root's factories leave them out.
inline void provideReadingBlocs(BlocRegistry &registry) {
    provideLongLivedBlocs(registry);
    try {
        registry.get<SliderValue>();
    } catch (const std::logic_error &) {
        registry.provide<SliderValue>([] { return new SliderValue; });
    }
    registry.makeCurrent();
}

} // namespace bench_fixtures
