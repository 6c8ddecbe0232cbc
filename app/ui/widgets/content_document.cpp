#include "ui/widgets/content_document.h"

#include "engine/asset_loader.h"
#include "ui/widgets/app_fonts.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>

namespace content_resources {

namespace {

// The file the shipped name stands for, or "" when the name is not one of ours.
QString shippedFile(const QUrl &name) {
    if (!name.isValid() || !name.host().isEmpty() || name.hasQuery())
        return {};
    const QString scheme = name.scheme().toLower();
    const QString path = name.path();
    if (scheme == QLatin1String("qrc"))
        return QStringLiteral(":") + (path.startsWith(u'/') ? path : u'/' + path);
    if (!scheme.isEmpty())
        return {};
    if (path.startsWith(QLatin1String(":/")))
        return path;
    if (!path.startsWith(QLatin1String("assets/")))
        return {};
    // Inside the assets folder once every "..", link and separator is resolved.
    const QString root = QFileInfo(dusar::engine::AssetLoader::root()).canonicalFilePath();
    const QString file = QFileInfo(dusar::engine::AssetLoader::path(path)).canonicalFilePath();
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + u'/'))
        return {};
    return file;
}

} // namespace

bool isShipped(const QUrl &name) {
    return !shippedFile(name).isEmpty();
}

QVariant load(const QUrl &name) {
    const QString file = shippedFile(name);
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString plainText(const QString &html) {
    const ContentDocument provider;
    return QTextDocumentFragment::fromHtml(html, &provider).toPlainText();
}

} // namespace content_resources

ContentDocument::ContentDocument(QObject *parent) : QTextDocument(parent) {}

namespace {

// A refused picture must still count as loaded: given nothing, Qt's image handler opens the name
// as a file path on its own.
QVariant refusedAsNothing(int type, const QUrl &name) {
    QVariant data = content_resources::load(name);
    if (data.isNull() && type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return data;
}

} // namespace

QVariant ContentDocument::loadResource(int type, const QUrl &name) {
    // Not the base class: it would read any local file and ask the parent widget to do the same.
    return refusedAsNothing(type, name);
}

ContentBrowser::ContentBrowser(QWidget *parent) : QTextBrowser(parent) {
    setDocument(new ContentDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

QVariant ContentBrowser::loadResource(int type, const QUrl &name) {
    return refusedAsNothing(type, name);
}

std::unique_ptr<QTextDocument> arabicCardDocument(const QString &html, double arabicPx,
                                                  double numbersPx, const QColor &color,
                                                  double lineHeight) {
    auto document = std::make_unique<ContentDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(fonts::arabicFont(arabicPx));
    document->setDefaultStyleSheet(
        QStringLiteral("body { color: %1; } .numbers { font-family: Poppins; font-size: %2px; "
                       "font-weight: 600; }")
            .arg(color.name())
            .arg(numbersPx));
    setRightToLeftHtml(*document, html, lineHeight);
    return document;
}

void setRightToLeftHtml(QTextDocument &document, const QString &html, double lineHeight) {
    QTextOption rtl;
    rtl.setTextDirection(Qt::RightToLeft);
    rtl.setAlignment(Qt::AlignRight);
    rtl.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(rtl);
    document.setHtml(html);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    if (lineHeight > 0)
        format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    format.setLayoutDirection(Qt::RightToLeft);
    // Absolute: in a right-to-left block a plain AlignRight would mean the leading edge.
    format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    cursor.mergeBlockFormat(format);
}

void keepShapedText(QTextDocument &document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}
