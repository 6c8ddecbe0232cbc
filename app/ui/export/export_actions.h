#pragma once

#include "ui/export/hadith_pdf.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>

class QFileDialog;
class QWidget;

// What the reading screens offer to share: a hadith's picture saved or copied, hadiths saved as
// a PDF. Results and failures are told in the snack bar.
namespace ExportActions {

// Documents of more entries than this show their progress while they are written.
inline constexpr int kLongDocument = 30;

// Whether the reader reads in Latin now (the script of the exports made from a screen).
bool latinScript();

// Puts image on the clipboard.
void copyPicture(const QImage &image);

// Writes image at path and tells the reader how it went (in the snack bar over host's window when
// the app has no navigator). Returns the failure's message, "" when it was written.
QString savePicture(const QImage &image, const QString &path, QWidget *host = nullptr);

// Asks where to save, starting in the pictures folder with suggestedName, then savePicture().
// The dialog is window-modal and open when this returns; it deletes itself when closed.
QFileDialog *askToSavePicture(QWidget *parent, const QImage &image, const QString &suggestedName);

// Starts writing document at path (PdfExport::start), showing a progress bar with a cancel
// button over parent for a long document. The job belongs to parent and deletes itself when it
// has finished and told the reader.
PdfExport *exportPdf(QWidget *parent, HadithPdf::Document document, const QString &path);

// Asks where to save, starting in the documents folder with suggestedName, then exportPdf().
// makeDocument runs once the reader has chosen.
QFileDialog *askToExportPdf(QWidget *parent, std::function<HadithPdf::Document()> makeDocument,
                            const QString &suggestedName);

// A file name from text: letters, digits, '-' and '_' kept, every other run made one '-'.
QString fileName(const QString &text, const QString &suffix);

} // namespace ExportActions

// The "PDF" button of a top bar: a small rounded box with a faint border, like the text-size
// button beside it.
class PdfButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PdfButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
