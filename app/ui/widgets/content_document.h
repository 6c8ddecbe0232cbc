#pragma once

#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <memory>

class QColor;

// Book content is HTML written by others: it may name pictures, style sheets or backgrounds
// anywhere (a local path, a network share, a data address). Only what the program ships may be
// drawn: a Qt resource (":/..." or "qrc:") or a file below the installed assets folder named
// "assets/...". Everything else loads as nothing.
namespace content_resources {

// Whether name is something the program ships.
bool isShipped(const QUrl &name);
// The resource's bytes when it is shipped, otherwise a null value.
QVariant load(const QUrl &name);
// The text of html without its markup. Reading HTML already loads the backgrounds and style
// sheets it names; these too come only from what the program ships.
QString plainText(const QString &html);

} // namespace content_resources

// Every rich-text view of the program lays its text out in one of these (or in a ContentBrowser):
// a document that answers a resource with nothing leaves Qt to open the name as a file itself.
class ContentDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit ContentDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// A read-only browser for book content: its document is a ContentDocument, it follows no link
// and loads no resource the program does not ship.
class ContentBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ContentBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};

// Painting keeps no shaped text unless asked: without this every frame shapes each line it draws
// again. Makes the layouts of every block of document keep their glyphs; call it after the text is
// set and before it is laid out.
void keepShapedText(QTextDocument &document);

// Sets html as the text of document, laid out right to left with every block aligned right (as an
// Arabic text is shown); a lineHeight above 0 fixes the height of every line.
void setRightToLeftHtml(QTextDocument &document, const QString &html, double lineHeight = 0);

// A card's Arabic text laid out right to left and aligned right, in the Arabic face at arabicPx
// and color; the hadith number (an element of class "numbers") in the interface face, semibold, at
// numbersPx. A lineHeight above 0 fixes the height of every line.
std::unique_ptr<QTextDocument> arabicCardDocument(const QString &html, double arabicPx,
                                                  double numbersPx, const QColor &color,
                                                  double lineHeight = 0);
