#pragma once

#include <QImage>
#include <QString>

// One hadith drawn as a picture to share, sized for a phone screen: the Arabic text right to
// left in the Arabic face, the Uzbek text, the reference line and the edition's name, on the
// colours of the light or the dark look. Needs the fonts registered (fonts::registerAssetFonts)
// and a QGuiApplication, no window.
namespace HadithPicture {

inline constexpr int kWidth = 1080;
// Characters of each text that go into a picture (markup included); a longer text is cut there
// and followed by the notice that it was shortened.
inline constexpr qsizetype kMaxTextLength = 6'000;

struct Content {
    // The hadith's ar_content as stored (digits are shown as the card shows them).
    QString arabicHtml;
    // The hadith's uz_content as stored; drawn in the script asked for.
    QString uzbekHtml;
    // The reference (collection, kitaab, baab, hadith), plain text already in that script.
    QString reference;
};

// kWidth pixels wide; the height follows the texts.
QImage render(const Content &content, bool latin, bool dark);

// Writes image as a PNG file at path, replacing the file in one step. An empty text when it was
// written; otherwise the message for the reader (in the interface script), naming the path.
QString save(const QImage &image, const QString &path);

} // namespace HadithPicture
