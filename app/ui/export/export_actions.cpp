/*
 * Puts a hadith's picture on the clipboard or into a PNG file, and hadiths into a PDF, and reports
 * how a save went in the snack bar. The functions that ask for a path open a dialog and return at
 * once; the work starts from the dialog's fileSelected signal, so a dismissed dialog writes
 * nothing. A picture is written in one call, while a PDF is a job that advances in slices on the
 * event loop, tied by signals to an optional progress window. The dialogs and the job go away by
 * themselves, so callers must not hold plain pointers to them for long.
 */
#include "ui/export/export_actions.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "ui/export/hadith_picture.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/outlined_label.h"
#include "ui/widgets/snack_bar.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// A platform can name a standard folder that is not there on disk, so the choice falls back to the
// documents folder and then to the home folder, which is taken unchecked.
QString folder(QStandardPaths::StandardLocation location) {
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !QDir(path).exists())
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty() || !QDir(path).exists())
        path = QDir::homePath();
    return path;
}

QFileDialog *saveDialog(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter, const QString &suffix) {
    auto *dialog = new QFileDialog(parent, title, start, filter);
    dialog->setObjectName(QStringLiteral("exportFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(suffix);
    // The dialog frees itself on closing, so it has to live on the heap and the returned pointer
    // is dead after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

} // namespace

namespace ExportActions {

bool latinScript() {
    BlocRegistry *registry = BlocRegistry::current();
    const LanguageCubit *cubit = registry ? registry->get<LanguageCubit>() : nullptr;
    // Without a registry or a language cubit the answer is Latin.
    return !cubit || cubit->state() == Transliteration::latin;
}

void copyPicture(const QImage &image) {
    // A null image leaves what the clipboard holds now untouched.
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

QString savePicture(const QImage &image, const QString &path, QWidget *host) {
    const QString message = HadithPicture::save(image, path);
    // An empty message stands for success, here and in the PDF code.
    SnackBar::show(message.isEmpty() ? t(QStringLiteral("Saqlandi: %1")).arg(path) : message, host);
    return message;
}

QFileDialog *askToSavePicture(QWidget *parent, const QImage &image, const QString &suggestedName) {
    QFileDialog *dialog = saveDialog(
        parent, t(QStringLiteral("Rasm sifatida saqlash")),
        QDir(folder(QStandardPaths::PicturesLocation)).filePath(suggestedName),
        t(QStringLiteral("PNG rasm")) + QStringLiteral(" (*.png)"), QStringLiteral("png"));
    QPointer<QWidget> host(parent);
    // The lambda holds its own QImage, so the caller's may go while the dialog is open.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [image, host](const QString &path) { savePicture(image, path, host); });
    dialog->open();
    return dialog;
}

PdfExport *exportPdf(QWidget *parent, HadithPdf::Document document, const QString &path) {
    // 30 entries are written without a progress window, 31 bring one up. The count is taken before
    // the next line moves document away.
    const bool long_ = document.entries.size() > kLongDocument;
    auto *job = new PdfExport(std::move(document), path, parent);
    QPointer<QDialog> progress;
    if (long_) {
        // Not a QProgressDialog: a modal one runs the event loop inside setValue(), and with it
        // the export's next steps from within the current one.
        progress = new QDialog(parent);
        progress->setObjectName(QStringLiteral("pdfProgress"));
        progress->setWindowTitle(QStringLiteral("PDF"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumWidth(du::wi(360));
        auto *column = new QVBoxLayout(progress);
        auto *label = new QLabel(t(QStringLiteral("%1 tayyorlanmoqda…")).arg(QStringLiteral("PDF")),
                                 progress);
        label->setFont(fonts::interfaceFont(du::sp(15)));
        column->addWidget(label);
        auto *bar = new QProgressBar(progress);
        bar->setObjectName(QStringLiteral("pdfProgressBar"));
        bar->setRange(0, 100);
        bar->setValue(0);
        column->addWidget(bar);
        auto *cancel = new QPushButton(t(QStringLiteral("Bekor qilish")), progress);
        cancel->setObjectName(QStringLiteral("pdfCancel"));
        column->addWidget(cancel, 0, Qt::AlignRight);
        QObject::connect(cancel, &QPushButton::clicked, job, &PdfExport::cancel);
        // Escape or closing the window rejects the dialog and cancels as the button does. The job
        // reads the request before its next step, so the dialog object stays until finished comes.
        QObject::connect(progress, &QDialog::rejected, job, &PdfExport::cancel);
        QObject::connect(job, &PdfExport::progressChanged, bar, &QProgressBar::setValue);
        progress->show();
    }
    QPointer<QWidget> host(parent);
    // Written, failed and cancelled jobs all end here, the one place where the progress window and
    // the job are released. The job is deleted later, not now, because it emits this signal from
    // its own member function.
    QObject::connect(job, &PdfExport::finished, job,
                     [job, progress, host](bool written, const QString &message) {
                         if (progress)
                             progress->deleteLater();
                         SnackBar::show(written ? t(QStringLiteral("Saqlandi: %1")).arg(job->path())
                                                : message,
                                        host);
                         job->deleteLater();
                     });
    // Started after the connections are made. Even a file that cannot be opened is reported on a
    // later turn of the event loop, so the job returned below is still alive.
    job->start();
    return job;
}

QFileDialog *askToExportPdf(QWidget *parent, std::function<HadithPdf::Document()> makeDocument,
                            const QString &suggestedName) {
    QFileDialog *dialog = saveDialog(
        parent, t(QStringLiteral("%1 sifatida saqlash")).arg(QStringLiteral("PDF")),
        QDir(folder(QStandardPaths::DocumentsLocation)).filePath(suggestedName),
        t(QStringLiteral("%1 hujjat")).arg(QStringLiteral("PDF")) + QStringLiteral(" (*.pdf)"),
        QStringLiteral("pdf"));
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [owner, makeDocument = std::move(makeDocument)](const QString &path) {
                         // The document is built at this point, so it shows the state at the time
                         // of the choice, and a dismissed dialog costs nothing.
                         if (owner)
                             exportPdf(owner, makeDocument(), path);
                     });
    dialog->open();
    return dialog;
}

// "(1-kitob. Iymon)" first becomes "-1-kitob-Iymon-" and then "1-kitob-Iymon". A '-' already in
// the text is not merged with its neighbours: "a - b" gives "a---b". Text with nothing to keep
// gets the fixed name below.
QString fileName(const QString &text, const QString &suffix) {
    static const QRegularExpression others(QStringLiteral("[^\\w-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString name = text;
    name.replace(others, QStringLiteral("-"));
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    while (name.endsWith(u'-'))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("dusar-kalvora");
    return name + u'.' + suffix;
}

} // namespace ExportActions

PdfButton::PdfButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("pdfButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    a11y::setName(this, QStringLiteral("PDF sifatida saqlash"));
    setText(QStringLiteral("PDF"));
    // A theme change alters neither text nor size, so a repaint is enough.
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize PdfButton::sizeHint() const {
    return outlined_label::sizeFor(text());
}

void PdfButton::paintEvent(QPaintEvent *) {
    outlined_label::paint(this, text(), isDown());
}
