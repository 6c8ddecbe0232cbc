#pragma once

#include "data/models/bookmark_model.h"
#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// Hadiths written as an A4 PDF with Qt's own writer (the program's fonts embedded): a heading,
// then per hadith its reference, the Arabic text right to left in the Arabic face, the Uzbek text
// in the script asked for and the reader's note, if any; the page number under every page.
// Needs the fonts registered (fonts::registerAssetFonts) and a QGuiApplication, no window.
namespace HadithPdf {

struct Entry {
    // As the card shows it before its digits are turned: ar_content as stored, or a bookmark's
    // arContent.
    QString arabicHtml;
    // uz_content as stored (Cyrillic); written in the document's script.
    QString uzbekHtml;
    // Plain text, already in the document's script.
    QString reference;
    // The reader's note, plain text (markup in it is shown as it is); empty for none.
    QString note;
};

struct Document {
    // Lines at the top of the first page, plain text in the document's script; the first is the
    // title.
    QStringList heading;
    QList<Entry> entries;
    // What the document says when it has no entries.
    QString emptyText;
    bool latin = true;
};

// The reader's note on a hadith of a volume, "" for none.
using NotesProvider = std::function<QString(std::int64_t volumeId, std::int64_t hadithId)>;

// The hadiths of baab (of kitaab in volume volumeId), in order.
Document baabDocument(std::int64_t volumeId, const KitaabModel &kitaab,
                      const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths, bool latin);
// The bookmarks of the collection volumeId among bookmarks, in stored order, each with its note
// when notes gives one.
Document bookmarksDocument(std::int64_t volumeId, const QList<BookmarkModel> &bookmarks, bool latin,
                           const NotesProvider &notes = {});

// Book HTML in the script: Latin converts the Cyrillic letters; Cyrillic the Latin ones outside
// the markup.
QString htmlInScript(const QString &html, bool latin);
// What the reader is told when a file cannot be written, in the interface script.
QString cannotWriteMessage(const QString &path, const QString &reason);

// Writes document at path in one go. An empty text when it was written; otherwise the message.
QString write(const Document &document, const QString &path);

} // namespace HadithPdf

// One PDF being written, in steps (a hadith laid out, or a page drawn, per step) so that the
// interface keeps drawing between them. The target is replaced only when the whole document was
// written; a cancelled or failed export leaves it as it was.
class PdfExport : public QObject {
    Q_OBJECT
public:
    PdfExport(HadithPdf::Document document, QString path, QObject *parent = nullptr);
    ~PdfExport() override;

    // Opens the target for writing; false, with message(), when it cannot be.
    bool begin();
    // Does the next piece of work; false once the document is done (or failed: see message()).
    bool step();
    // begin(), then the steps from the event loop, a few milliseconds at a time; finished() at
    // the end (also when begin() fails).
    void start();
    // Stops at the next step; the target stays as it was.
    void cancel();
    // How long start() holds the event loop at a time (8 ms by default); 0: one step at a time.
    void setSliceMilliseconds(int ms) { _sliceMs = ms; }

    // 0 to 100.
    int percent() const;
    bool isDone() const { return _done; }
    // Empty after a written document; otherwise what the reader is told.
    QString message() const { return _message; }
    const QString &path() const { return _path; }
    int pageCount() const;

Q_SIGNALS:
    void progressChanged(int percent);
    void finished(bool written, const QString &message);

private:
    struct Impl;
    void runSlice();
    void finish();

    std::unique_ptr<Impl> _d;
    QString _path;
    QString _message;
    bool _done = false;
    bool _cancelled = false;
    int _sliceMs = 8;
};
