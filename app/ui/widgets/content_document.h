#pragma once

#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// Book content is HTML written by others: it may name pictures, style sheets or backgrounds
// anywhere (a local path, a network share, a data address). Only what the program ships may be
// drawn: a Qt resource (":/..." or "qrc:") or a file below the installed assets folder named
// "assets/...". Everything else loads as nothing.
namespace content_resources {

// Whether name is something the program ships.
bool isShipped(const QUrl &name);
// The resource's bytes when it is shipped, otherwise a null value.
QVariant load(const QUrl &name);

} // namespace content_resources

// Every rich-text view of book content lays its text out in one of these.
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
