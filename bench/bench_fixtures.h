#pragma once

#include "bench_volume.h"

#include "app_root.h"
#include "core/bloc_registry.h"
#include "data/models/book_payload.h"
#include "data/models/bookmark_model.h"
#include "db/db_helper_desktop.h"
#include "ui/screens/books/cover_cache.h"
#include "ui/widgets/app_fonts.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/slider_value.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdint>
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

// What the benchmarks of the reading screens start from: the asset fonts registered, the reading
// machines in `registry` (made the current one), the design size of 1440 x 900.
inline void prepareScreens(BlocRegistry &registry) {
    fonts::registerAssetFonts();
    provideReadingBlocs(registry);
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
}

// Points HOME and the XDG folders at folders below `home` (made where missing), so that the
// settings, notes and caches a run writes stay out of the user's own.
inline void pointHomeAt(const QString &home) {
    for (const char *name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = QDir(home).filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
}

// The organisation and application names the reader runs under, which name its settings and
// folders.
inline void nameAsTheReader() {
    QCoreApplication::setOrganizationName("VorunNashr");
    QCoreApplication::setApplicationName("dusarkalvora");
}

// The full-size generated volume as read from its file, with its largest baab (the one with the
// most hadiths) and that baab's kitaab.
struct FullVolume {
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
    KalvoraBaabModel largest;
    int largestCount = 0; // its hadiths
    KitaabModel largestKitaab;
};

// Opens the full-size volume (made on first use) and reads it whole.
inline FullVolume readFullVolume() {
    DbHelperDesktop::openVolumeFile(bench_volume::fullVolumePath());
    FullVolume volume;
    volume.kitaabs = DbHelperDesktop::getkitab();
    volume.baabs = DbHelperDesktop::getSections();
    volume.hadiths = DbHelperDesktop::getHadisList();
    QHash<std::int64_t, int> counts;
    for (const HadithModel &hadith : volume.hadiths)
        ++counts[hadith.idBaab];
    const auto largest = std::max_element(volume.baabs.begin(), volume.baabs.end(),
                                          [&counts](const auto &a, const auto &b) {
                                              return counts.value(a.id) < counts.value(b.id);
                                          });
    volume.largest = *largest;
    volume.largestCount = counts.value(largest->id);
    for (const KitaabModel &kitaab : volume.kitaabs)
        if (kitaab.id == largest->idKitaab)
            volume.largestKitaab = kitaab;
    return volume;
}

} // namespace bench_fixtures
